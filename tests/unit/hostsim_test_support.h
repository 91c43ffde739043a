// Helpers for the host stand-in's tests: a private folder for catalog files
// and a host built on one of them.
#pragma once

#include "host/counted_ref.h"
#include "host/host_string.h"
#include "model/file_system.h"
#include "model/host_class_factory.h"
#include "model/host_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it.
class CTestFolder {
public:
    CTestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hostsim-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a test folder");
        m_path = pattern;
    }
    ~CTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    std::filesystem::path Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path file = m_path / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) names.push_back(entry.path().filename());
        return names;
    }

private:
    std::filesystem::path m_path;
};

inline std::string ReadFileText(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::istringstream stream(ReadFileText(file));
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// A BSTR of the whole text, embedded NULs included, that the test owns.
inline CHostString TestBstr(const WideString& text)
{
    return CHostString(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// The catalog's list of sets, through the application.
inline void OpenSets(IHostApplication* application, IHostMediaSets** sets)
{
    CCountedRef<IHostCatalog> catalog;
    ASSERT_EQ(application->get_ActiveCatalog(catalog.Put()), S_OK);
    ASSERT_EQ(catalog->get_MediaSets(sets), S_OK);
}

// The listed set at `position`.
inline void OpenSet(IHostApplication* application, LONG position, IHostMediaSet** set)
{
    CCountedRef<IHostMediaSets> sets;
    OpenSets(application, sets.Put());
    ASSERT_EQ(sets->get_Item(position, set), S_OK);
}

// The keyword list of the item at `itemPosition` in the listed set at `setPosition`.
inline void OpenAnnotations(IHostApplication* application, LONG setPosition, LONG itemPosition,
                            IHostAnnotations** annotations)
{
    CCountedRef<IHostMediaSet> set;
    CCountedRef<IHostMediaItems> items;
    CCountedRef<IHostMediaItem> item;
    OpenSet(application, setPosition, set.Put());
    ASSERT_EQ(set->get_MediaItems(items.Put()), S_OK);
    ASSERT_EQ(items->get_Item(itemPosition, item.Put()), S_OK);
    ASSERT_EQ(item->get_Annotations(annotations), S_OK);
}

// A host over a catalog file in its own folder, with its trace beside it.
class CHostOverCatalog {
public:
    explicit CHostOverCatalog(const std::string& catalogText)
        : m_catalog(m_folder.Write("catalog.json", catalogText)), m_trace(m_folder.Path() / "trace.txt"),
          m_state(std::make_shared<CHostState>(m_trace))
    {
        *m_factory.Put() =
            new CHostClassFactory(m_state, [this](CHostState& state) { return state.ActivateCatalog(m_catalog); });
    }

    HRESULT Create(IHostApplication** application)
    {
        return m_factory->CreateInstance(nullptr, IID_IHostApplication, reinterpret_cast<void**>(application));
    }

    const CTestFolder& Folder() const { return m_folder; }
    const std::filesystem::path& CatalogFile() const { return m_catalog; }
    std::vector<std::string> Trace() const { return ReadLines(m_trace); }
    CHostState& State() { return *m_state; }
    IClassFactory* Factory() { return m_factory.Get(); }

private:
    CTestFolder m_folder;
    std::filesystem::path m_catalog;
    std::filesystem::path m_trace;
    std::shared_ptr<CHostState> m_state;
    CCountedRef<CHostClassFactory> m_factory;
};

// A test of a host over one catalog, with the application object a client created.
class CHostOverCatalogTest : public ::testing::Test {
protected:
    explicit CHostOverCatalogTest(const std::string& catalogText) : m_host(catalogText) {}
    void SetUp() override { ASSERT_EQ(m_host.Create(m_application.Put()), S_OK); }

    CHostOverCatalog m_host;
    CCountedRef<IHostApplication> m_application;
};

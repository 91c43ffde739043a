// The fixture of every test that talks to the host: COM is initialised on
// the test's thread, and when the test has ended (and with it every object
// the test and its fixture made) the host's reference ledger must balance.
#pragma once

#include "support/test_host.h"
#include "tree/media_set_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The failure the host's faults stand in for most: the host went away mid-call.
inline const HRESULT kDisconnected = static_cast<HRESULT>(0x80010108u);

class CHostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }

    // Publishes the host as the host's class until the test ends.
    void RegisterHost() { m_registration = std::make_unique<CTestHostRegistration>(m_host); }

    // The host calls whose trace line holds `part`, in order.
    std::vector<std::string> CallsContaining(const std::string& part) const
    {
        std::vector<std::string> found;
        for (const std::string& call : m_host.Calls())
            if (call.find(part) != std::string::npos) found.push_back(call);
        return found;
    }

    // Runs after the members of a derived fixture are gone.
    ~CHostTest() override
    {
        m_registration.reset();
        // An error object nobody asked for stays in the thread's slot, as
        // with the real runtime; it is not the code under test's to release.
        IErrorInfo* stale = nullptr;
        if (GetErrorInfo(0, &stale) == S_OK && stale) stale->Release();
        EXPECT_EQ(m_host.Ledger().Problems(), "") << "the reference ledger does not balance";
    }

    CTestHost m_host;
    std::unique_ptr<CTestHostRegistration> m_registration;
};

// The fixture of tests that work on a loaded tree.
class CTreeTest : public CHostTest {
protected:
    CMediaSetTree m_tree;
};

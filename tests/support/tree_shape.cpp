/*
 * Builds and checks media set trees for tests. Shape walks a node map depth first into the compact
 * text the header describes, and Consistent walks it the same way to compare each parent link with
 * the node that holds it. The remaining helpers fill a test host with sets and load a tree from
 * its catalog.
 */
#include "support/tree_shape.h"

namespace {

std::string Shape(const MediaSetNodeMap& nodes)
{
    std::string text;
    for (const auto& entry : nodes) {
        if (!text.empty()) text += ' ';
        text += std::to_string(entry.first);
        // A node whose MediaSet() is null gets the star, so placeholder nodes stay visible in the
        // text.
        if (!entry.second->MediaSet()) text += '*';
        if (!entry.second->Children().empty()) text += '(' + Shape(entry.second->Children()) + ')';
    }
    return text;
}

bool Consistent(const MediaSetNodeMap& nodes, const CMediaSetNode* parent)
{
    for (const auto& entry : nodes) {
        // A null node counts as inconsistent too; roots must have a null parent.
        if (!entry.second || entry.second->Parent() != parent) return false;
        if (!Consistent(entry.second->Children(), entry.second.get())) return false;
    }
    return true;
}

}  // namespace

std::string TreeShape(const CMediaSetTree& tree) { return Shape(tree.Roots()); }

bool ParentLinksConsistent(const CMediaSetTree& tree) { return Consistent(tree.Roots(), nullptr); }

void AddExampleSets(CTestHost& host)
{
    host.AddSet(3, WideString(OLESTR("A")));
    host.AddSet(5, WideString(OLESTR("B")), 3);
}

void AddDeepChain(CTestHost& host, LONG depth)
{
    for (LONG index = 1; index <= depth; ++index) {
        // Set 1 has no parent and set n names n-1, so a depth of 3 gives the shape "1(2(3))".
        CMediaSetRecord& set = index == 1 ? host.AddSet(index) : host.AddSet(index, WideString(), index - 1);
        set.m_skipped = index == depth ? VARIANT_FALSE : VARIANT_TRUE;
    }
}

HRESULT LoadFromHost(CTestHost& host, CMediaSetTree& tree)
{
    // The counted reference is a temporary that lives to the end of the full expression, so the
    // catalog is held only for the Load call.
    return tree.Load(host.ObtainCatalog().Get());
}

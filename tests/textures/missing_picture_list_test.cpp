// The list of pictures that did not come, kept in runs: whatever order the
// names come and go in, its text is the names in order of their paths,
// each once, as a list put together anew would be.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalogue/MissingPictureList.h"

namespace {

QString Joined(const std::set<std::string>& locals)
{
    QString text;
    for (const std::string& local : locals) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QString::fromStdString(local.substr(local.rfind('/') + 1));
    }
    return text;
}

}  // namespace

TEST(MissingPictureList, KeepsTheNamesInOrderWhateverOrderTheyComeAndGoIn)
{
    struct Case {
        const char* what;
        int names;
        bool backwards;  // else shuffled
    };
    for (const Case& c : {Case{"a few", 5, false}, Case{"runs split, shuffled", 2000, false},
                          Case{"runs split, each before the first", 1000, true}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> locals;
        for (int i = 0; i < c.names; ++i)
            locals.push_back("/cache/tiles/p" + std::to_string(i) + ".jpg");
        std::mt19937 random(7);
        if (c.backwards)
            std::sort(locals.rbegin(), locals.rend());
        else
            std::shuffle(locals.begin(), locals.end(), random);
        TMissingPictureList list;
        std::set<std::string> expected;
        for (const std::string& local : locals) {
            EXPECT_TRUE(list.Add(local));
            expected.insert(local);
        }
        EXPECT_FALSE(list.Add(locals.front())) << "listed once";
        EXPECT_EQ(list.Count(), expected.size());
        EXPECT_EQ(list.Text(), Joined(expected));

        // Every other one taken out (the first of each run among them), one
        // not listed, then some back.
        for (std::size_t i = 0; i < locals.size(); i += 2) {
            EXPECT_TRUE(list.Remove(locals[i]));
            expected.erase(locals[i]);
        }
        EXPECT_FALSE(list.Remove("/cache/tiles/none.jpg"));
        EXPECT_FALSE(list.Remove(locals.front()));
        EXPECT_EQ(list.Text(), Joined(expected));
        for (std::size_t i = 0; i < locals.size(); i += 4) {
            list.Add(locals[i]);
            expected.insert(locals[i]);
        }
        EXPECT_EQ(list.Count(), expected.size());
        EXPECT_EQ(list.Text(), Joined(expected));
        EXPECT_EQ(list.Names().size(), expected.size());

        for (const std::string& local : locals)
            list.Remove(local);
        EXPECT_TRUE(list.Empty());
        EXPECT_EQ(list.Text(), QString());
        list.Add(locals.back());
        list.Clear();
        EXPECT_TRUE(list.Empty());
        EXPECT_EQ(list.Text(), QString());
    }
}

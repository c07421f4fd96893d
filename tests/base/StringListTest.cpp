#include "Exceptions.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

std::vector<std::string> Items(const TStringList& List)
{
    std::vector<std::string> Result;
    for (int I = 0; I < List.Count(); ++I)
        Result.push_back(List[I]);
    return Result;
}

void ExpectIndexError(int Index, const std::function<void()>& Access)
{
    try {
        Access();
        ADD_FAILURE() << "no exception for index " << Index;
    } catch (const EStringListError& E) {
        EXPECT_EQ(E.Message(), Format("List index out of bounds (%d)", Index));
    }
}

TEST(StringList, KeepsOrderDuplicatesAndObjectSlots)
{
    TStringList List;
    EXPECT_EQ(List.Add("b"), 0);
    EXPECT_EQ(List.Add("a"), 1);
    EXPECT_EQ(List.Add("b"), 2);
    List.SetObjects(2, 148);
    List.SetObjects(0, -1);
    EXPECT_EQ(Items(List), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_EQ(List.Objects(0), -1);
    EXPECT_EQ(List.Objects(1), 0);
    EXPECT_EQ(List.Objects(2), 148);
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
}

TEST(StringList, IndexOutOfBoundsRaisesWithTheIndex)
{
    TStringList List;
    List.Add("only");
    for (int Index : {-1, 1, 200}) {
        ExpectIndexError(Index, [&] { List.Strings(Index); });
        ExpectIndexError(Index, [&] { List.Objects(Index); });
        ExpectIndexError(Index, [&] { List.SetObjects(Index, 1); });
    }
    EXPECT_EQ(List.Objects(0), 0);
}

TEST(StringList, CommaText)
{
    const struct {
        std::string Text;
        std::vector<std::string> Expected;
    } Cases[] = {
        {"", {}},
        {" \t\x01", {}},
        {R"("Blues","Classic Rock", "Country")", {"Blues", "Classic Rock", "Country"}},
        {R"("a", "")", {"a", ""}},
        {R"("", "")", {"", ""}},
        {R"(  "lead"  ,  "trail")", {"lead", "trail"}},
        {R"("say ""hi""", "x")", {"say \"hi\"", "x"}},
        {R"("" "")", {"", ""}},
        {R"("a,b", c)", {"a,b", "c"}},
        {"\"unterminated", {"unterminated"}},
        {"plain, two words ,x", {"plain", "two words", "x"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"a, \n", {"a", ""}},
        {",a", {"", "a"}},
        {"\"\xe4\xf6\", \xff", {"\xe4\xf6", "\xff"}},
    };
    for (const auto& Case : Cases) {
        TStringList List;
        List.Add("stale");
        List.SetCommaText(Case.Text);
        EXPECT_EQ(Items(List), Case.Expected) << "text: " << Case.Text;
    }
}

} // namespace

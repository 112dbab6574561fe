/*
 * Checks how menu items choose the command for a key, when an item counts as a separator, and how
 * a menu tree is released. Menus own their items, and items hold their command or sub-menu by
 * reference count, so dropping the top menu takes down whatever nothing else holds.
 */
#include "Base/Command.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

// Reports its own destruction through a flag of the caller, which must outlive the command because
// only a reference is kept.
class TrackedCommand : public Command
{
public:
    explicit TrackedCommand(bool& destroyedFlag) : Command(true, false), destroyed(destroyedFlag) {}
    ~TrackedCommand() override { destroyed = true; }
    bool& destroyed;
};

TEST(MenuTest, KeyCommandFallsBackToTheItemsCommand)
{
    RefPointer<Command> save = Make<Command>(true, false);
    RefPointer<Command> other = Make<Command>(true, false);
    RefPointer<MenuItem> plain = Make<MenuItem>("Save", save.Get(), 31, 1, nullptr);
    RefPointer<MenuItem> separate = Make<MenuItem>("Save", save.Get(), 31, 1, other.Get());
    // The cast picks the constructor for a command; a bare nullptr would fit the one for a
    // sub-menu just as well.
    RefPointer<MenuItem> none = Make<MenuItem>("Nothing", static_cast<Command*>(nullptr));

    EXPECT_EQ(plain->GetKeyCommand(), save.Get());
    EXPECT_EQ(plain->GetCommand(), save.Get());
    EXPECT_EQ(plain->GetKey(), 31u);
    EXPECT_EQ(plain->GetKeyModifiers(), 1u);
    EXPECT_EQ(separate->GetKeyCommand(), other.Get());
    EXPECT_EQ(separate->GetCommand(), save.Get());
    EXPECT_EQ(none->GetKeyCommand(), nullptr);
}

TEST(MenuTest, EmptyTextOrNothingToRunMakesASeparator)
{
    RefPointer<Command> command = Make<Command>(true, false);
    RefPointer<Menu> sub = Make<Menu>();
    struct Case
    {
        const char* name;
        RefPointer<MenuItem> item;
        bool separator;
    };
    // An item needs both a text and something to run or open; lacking either makes it a separator.
    // The RefPointer member takes over each new item and releases it with the table.
    const Case cases[] = {
        {"default", new MenuItem(), true},
        {"no command", new MenuItem("Text", static_cast<Command*>(nullptr)), true},
        {"command, empty text", new MenuItem("", command.Get()), true},
        {"sub-menu, empty text", new MenuItem("", sub.Get()), true},
        {"command", new MenuItem("Text", command.Get()), false},
        {"sub-menu", new MenuItem("Text", sub.Get()), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item->IsSeparator(), c.separator);
    }
    EXPECT_TRUE(cases[0].item->GetText().IsEmpty());
    EXPECT_EQ(cases[0].item->GetCommand(), nullptr);
    EXPECT_EQ(cases[0].item->GetSubMenu(), nullptr);
    EXPECT_EQ(cases[0].item->GetKey(), 0u);
}

TEST(MenuTest, DestroyingTheTopMenuReleasesTheWholeTree)
{
    // Declared before the menu so that it is still there when the command's destructor writes to
    // it.
    bool commandGone = false;
    RefPointer<Menu> top = Make<Menu>();
    {
        // The inner scope drops the local reference to the sub-menu, which leaves the "File" item
        // as its only holder. Otherwise clearing the top menu would not reach the command.
        RefPointer<Menu> sub = Make<Menu>();
        sub->AppendItem(new MenuItem("Run", new TrackedCommand(commandGone)));
        sub->AppendItem(new MenuItem());
        top->AppendItem(new MenuItem("File", sub.Get()));
    }
    ASSERT_EQ(top->GetItems().GetSize(), 1u);
    EXPECT_EQ(top->GetItems()[0]->GetSubMenu()->GetItems().GetSize(), 2u);
    EXPECT_FALSE(commandGone);
    // The release runs from the top menu through the "File" item and the sub-menu to the "Run"
    // item and its command.
    top = nullptr;
    EXPECT_TRUE(commandGone);
}

} // namespace

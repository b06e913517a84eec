// The object catalogue without widgets: category paths and descendants as
// tables (with the orphan and looping parents a damaged catalogue can have),
// the listing's thresholds of 50 and 200 elements, a category with
// sub-categories listing its own elements too, element lists kept until no
// worker may read them, the element popup's texts and place, and which shop
// addresses may be opened.
#include "tests/app/elements_fixture.h"

#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "document/ObjectsManager.h"
#include "resources/Tlumaczenie.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace tessavo::app;
using elementstest::RecordingElementsWindow;
using Path = std::vector<TSubCategoryEntry>;

// Top-level 1 and 6; below 6 a chain 12 > 13 > 14 > 16 and a second child
// 15 of 12; 20 hangs under a parent nobody has; 30 and 31 are each other's
// parent; 40 is its own.
const std::vector<TCategoryRecord> kCategories = {
    {"Baths", 1, 0},     {"Furniture", 6, 0},       {"Cupboards", 12, 6}, {"Wall cupboards", 13, 12},
    {"Handles", 14, 13}, {"Tall", 15, 12},          {"Knobs", 16, 14},    {"Lost", 20, 99},
    {"Loop A", 30, 31},  {"Loop B", 31, 30},        {"Self", 40, 40},
};

// The expected path runs from just below the top level down to the category, each level indented
// 15 more. For 14 the parents are 13, 12 and 6; the top-level 6 is dropped and the rest reversed,
// giving 15, 30 and 45. For 30 the walk passes 31 and stops on meeting 30 again, so 31 comes
// first.
TEST(CategoryTree, PathsBelowTheTopLevel) {
    struct Case {
        int id;
        Path path;
    } cases[] = {
        {1, {}},
        {777, {}},  // no such category
        {12, {{"Cupboards", 12, 15}}},
        {14, {{"Cupboards", 12, 15}, {"Wall cupboards", 13, 30}, {"Handles", 14, 45}}},
        // The walk ends where no category carries the parent id, and where
        // it comes back to a category it has passed.
        {20, {{"Lost", 20, 15}}},
        {30, {{"Loop B", 31, 15}, {"Loop A", 30, 30}}},
        {40, {{"Self", 40, 15}}},
    };
    for (const Case& c : cases) EXPECT_EQ(CategoryPath(kCategories, c.id), c.path) << "category " << c.id;
}

TEST(CategoryTree, SubListsHoldThePathThenTheChildrenOneLevelIn) {
    // Three levels down: the two ancestors below the top level at 15 and 30,
    // the category at 45, its children at 60.
    EXPECT_EQ(SubCategoryEntries(kCategories, 14),
              (Path{{"Cupboards", 12, 15}, {"Wall cupboards", 13, 30}, {"Handles", 14, 45}, {"Knobs", 16, 60}}));
    // A top-level category has an empty path, so its children start at 15. Only direct children
    // are listed: 13 lies below 12 and is absent.
    EXPECT_EQ(SubCategoryEntries(kCategories, 6), (Path{{"Cupboards", 12, 15}}));
    EXPECT_EQ(SubCategoryEntries(kCategories, 1), Path{});
    // Children the price filter turns away are left out; the path stays.
    EXPECT_EQ(SubCategoryEntries(kCategories, 12, [](int id) { return id != 15; }),
              (Path{{"Cupboards", 12, 15}, {"Wall cupboards", 13, 30}}));
    // By its parent id, 40 is its own child, yet it appears once, as the path, and is not repeated
    // among the children.
    EXPECT_EQ(SubCategoryEntries(kCategories, 40), (Path{{"Self", 40, 15}}));
}

// Descendants come parent first, a whole branch before the next sibling: below 12 the chain 13,
// 14, 16 is finished before 15. The search text puts the category itself in front and a comma and
// space after every id, the last included, while a leaf's text is the bare id.
TEST(CategoryTree, DescendantsDepthFirstAndTheSearchText) {
    struct Case {
        int id;
        std::vector<int> below;
        std::string text;
        bool leaf;
    } cases[] = {
        {6, {12, 13, 14, 16, 15}, "6, 12, 13, 14, 16, 15, ", false},
        {13, {14, 16}, "13, 14, 16, ", false},
        {1, {}, "1", true},
        {30, {31}, "30, 31, ", false},  // the loop is followed once
        {40, {}, "40", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CollectDescendantCategoryIds(kCategories, c.id), c.below) << "category " << c.id;
        // Starts as the opposite of the expected value, so the comparison passes only if the call
        // really writes its output.
        bool leaf = !c.leaf;
        EXPECT_EQ(CategoryIdText(kCategories, c.id, &leaf), c.text) << "category " << c.id;
        EXPECT_EQ(leaf, c.leaf) << "category " << c.id;
    }
}

// ---- the listing ----------------------------------------------------------------

class Listing : public ::testing::Test {
protected:
    // The commands work on the very list pointer and lists object that the window holds, so a test
    // can set them up or read them through the window and both sides agree.
    Listing() : commands(document, window, window.lists, window.elementList) {}

    // An element list of n elements (the elements live as long as the test).
    void Elements(int n) {
        window.elementList = std::make_unique<TElementLista>();
        for (int i = 0; i < n; ++i) {
            // The list receives raw pointers while owned keeps the elements alive, so the tests
            // can replace or drop a list without losing the elements.
            owned.push_back(std::make_unique<TElement>());
            window.elementList->Add(owned.back().get());
        }
        window.lists.SetCategoryElements(window.elementList.get());
    }
    // The document's element database: these categories, and these elements
    // (name, category, price).
    void Database(const std::vector<TCategoryRecord>& categories,
                  const std::vector<std::tuple<std::string, int, float>>& elements) {
        // The database is filled completely before it is handed to the document, which takes it
        // over by move. FillCategoryList has to be called afterwards for the categories to show up
        // as entries.
        auto base = std::make_unique<TElemBase>(nullptr);
        for (const TCategoryRecord& c : categories) {
            auto group = std::make_unique<TTreeStruct>();
            group->Id = c.id;
            group->ParentId = c.parentId;
            base->Groups.emplace_back(c.name, std::move(group));
        }
        for (const auto& [name, group, price] : elements) {
            auto* e = new TElement();
            e->GetBaseData()->Name = name;
            // The group is kept as text in the element's data, so the numeric category is
            // converted to match the id of its group.
            e->GetBaseData()->GroupId = std::to_string(group);
            e->GetBaseData()->Price = price;
            base->Elements->Add(e);
        }
        document.Services().SetElementDatabase(std::move(base));
    }
    // Turns a category id into its present position in the list, which is what onListBoxClick
    // expects. The position shifts when the price filter removes entries, so look it up again for
    // each click; an id that is not listed gives -1.
    int Entry(int id) const {
        for (std::size_t i = 0; i < commands.CategoryEntries().size(); ++i)
            if (commands.CategoryEntries()[i].id == id) return static_cast<int>(i);
        return -1;
    }

    // Members are destroyed in reverse order of declaration, so this has to stay above window and
    // commands, whose lists still point at the elements.
    std::vector<std::unique_ptr<TElement>> owned;  // outlives the lists
    TObjectsManager document;
    RecordingElementsWindow window;
    // Declared last because it is constructed from the document and the window, which must exist
    // before it and go after it.
    ElementsCommands commands;
};

// Categories of n elements each: a leaf, or one with a sub-category.
class SizedListing : public Listing {
protected:
    struct Size {
        int n;
        bool leaf;
    };
    // Category 100 + i holds sizes[i].n elements; a category that is no leaf
    // has an empty sub-category 200 + i.
    void Categories(const std::vector<Size>& sizes) {
        std::vector<TCategoryRecord> categories;
        std::vector<std::tuple<std::string, int, float>> elements;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // Sizes {51, not a leaf} and {201, not a leaf} give categories 100 and 101 with
            // sub-categories 200 and 201. The two id ranges would meet at a hundred sizes, so keep
            // the tables shorter than that.
            const int id = 100 + static_cast<int>(i);
            categories.push_back({"Category " + std::to_string(id), id, 0});
            if (!sizes[i].leaf) categories.push_back({"Below " + std::to_string(id), 200 + static_cast<int>(i), id});
            for (int k = 0; k < sizes[i].n; ++k) elements.emplace_back("Element " + std::to_string(k), id, 10.0f);
        }
        Database(categories, elements);
        commands.FillCategoryList();
    }
};

TEST_F(SizedListing, FiftyAndTwoHundredHoldBackLargeCategoriesWithSubCategories) {
    // The expected notices are built from the program's own text table, so the test follows the
    // language in use instead of fixing the wording.
    const QString ask = _TLUM.GetText(228);
    const QString over200 = _TLUM.GetText(270);
    struct Case {
        int n;
        bool leaf;
        bool lists;
        QString notice;
    } cases[] = {
        {50, false, true, {}},
        {51, false, false, ask + QStringLiteral("51")},
        {200, false, false, ask + QStringLiteral("200")},
        {201, false, false, over200},
        // A category without sub-categories is listed whole, whatever its size.
        {51, true, true, {}},
        {500, true, true, {}},
    };
    std::vector<Size> sizes;
    for (const Case& c : cases) sizes.push_back({c.n, c.leaf});
    Categories(sizes);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("n " + std::to_string(c.n) + (c.leaf ? " leaf" : ""));
        window.notice = QString();
        // The window's counter runs on through all cases, so the number of workers started by one
        // click is the difference from this value.
        const int started = window.workersStarted;
        commands.onListBoxClick(Entry(100 + static_cast<int>(i)));
        ASSERT_NE(window.elementList, nullptr);
        ASSERT_EQ(window.elementList->Count(), c.n);
        EXPECT_EQ(commands.LeafCategoryChosen(), c.leaf);
        EXPECT_EQ(window.workersStarted - started, c.lists ? 1 : 0);
        EXPECT_EQ(window.notice, c.notice);
        // The two buttons exclude each other: continue is offered while the listing is held back,
        // stop while it is running.
        EXPECT_EQ(window.continueButton, !c.lists);
        EXPECT_EQ(window.stopButton, c.lists);
        EXPECT_EQ(commands.LoadingActive(), c.lists) << "a notice ends the loading state";
        EXPECT_EQ(commands.Over200Shown(), c.n > 200 && !c.leaf);
        EXPECT_EQ(window.loadingIndicator, c.lists);
    }
}

// Both categories are too large to list at once, so the click alone starts no worker and
// onAllowClick has to. For 51 everything is listed; for 201 the lists are also told to stop at the
// first two hundred.
TEST_F(SizedListing, ContinueListsAllOrTheFirstTwoHundred) {
    Categories({{51, false}, {201, false}});
    for (int i : {0, 1}) {
        const int n = i == 0 ? 51 : 201;
        SCOPED_TRACE(n);
        commands.onListBoxClick(Entry(100 + i));
        // In the second round a worker is still running from the first, so this also shows that
        // choosing another category stops it.
        ASSERT_FALSE(window.workerRunning);
        EXPECT_FALSE(window.lists.FirstTwoHundredOnly());
        commands.onAllowClick();
        EXPECT_TRUE(window.workerRunning);
        EXPECT_TRUE(window.notice.isNull());
        EXPECT_FALSE(window.continueButton);
        // If the permission outlived the listing it was given for, the next large category would
        // start without asking.
        EXPECT_FALSE(commands.ContinueGranted()) << "used up by the listing";
        EXPECT_EQ(commands.Over200Granted(), n > 200);
        EXPECT_EQ(window.lists.FirstTwoHundredOnly(), n > 200) << "the worker counts against 200";
    }
}

TEST_F(SizedListing, StopHidesTheOverlayKeepsTheRowsAndClearsTheSelections) {
    Categories({{3, true}});
    commands.onListBoxClick(Entry(100));
    ASSERT_TRUE(commands.LoadingActive());
    ASSERT_TRUE(window.loadingBackground);
    TElementLista* list = window.elementList.get();
    // The rows are put in by hand, as the recording window starts no real worker to fill them.
    // They stand for what was already visible when stop is pressed.
    window.rows = {{"a", 0}, {"b", 1}};
    // What the worker has prepared so far.
    window.lists.AddLoadedElement(list, window.lists.Generation(), 0, list->GetAt(0));
    window.lists.AddLoadedElement(list, window.lists.Generation(), 1, list->GetAt(1));
    ASSERT_EQ(window.lists.LoadedElements().size(), 2u);
    window.selectedObjectTag = 1;
    commands.ZatrzymajLadowanieClick();
    EXPECT_FALSE(window.loadingBackground);
    EXPECT_FALSE(window.loadingIndicator);
    EXPECT_FALSE(commands.LoadingActive());
    EXPECT_FALSE(window.workerRunning);
    // The prepared elements are dropped while the rows already shown stay, so after a stop the two
    // no longer have the same length.
    EXPECT_TRUE(window.lists.LoadedElements().empty());
    EXPECT_EQ(window.rows.size(), 2u) << "the rows listed so far stay";
    EXPECT_EQ(window.selectedObjectTag, -1);
}

TEST_F(Listing, RowsOfPreparedElementsAreTaggedWithTheirPlaceInTheList) {
    // The second element had no preview: the worker prepared the first and
    // the third only.
    Elements(3);
    TElementLista* list = window.elementList.get();
    window.lists.AddLoadedElement(list, window.lists.Generation(), 0, list->GetAt(0));
    window.lists.AddLoadedElement(list, window.lists.Generation(), 2, list->GetAt(2));
    // The argument counts prepared elements and the result is the place in the category's list.
    // The second prepared element is the third in the list, hence 1 gives 2; using the row number
    // as the tag would pick the element that was skipped.
    EXPECT_EQ(commands.RowTagOfPrepared(0), 0);
    EXPECT_EQ(commands.RowTagOfPrepared(1), 2);
}

// ---- categories of an element database -----------------------------------------

class CatalogueListing : public Listing {
protected:
    // Leaves FillCategoryList to the tests, since some set prices or user objects first. The
    // prices are spread so that a range of 1000 to 1600 takes both vanities and leaves out the
    // bath at 1899 and the worktop at 690.
    void SetUp() override {
        Database({{"Baths", 1, 0}, {"Furniture", 6, 0}, {"Cupboards", 12, 6}, {"Mine", kUserObjectsCategory, 0}},
                 {{"Bath", 1, 1899}, {"Worktop", 6, 690}, {"Vanity 60", 12, 1290}, {"Vanity 80", 12, 1590}});
    }
    // Gives the names in list order. No list and an empty list both give an empty result, so a
    // test that cares about the difference checks the pointer itself.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        if (window.elementList)
            for (TElement* e : window.elementList->Items()) names.push_back(e->GetBaseData()->Name);
        return names;
    }
};

TEST_F(CatalogueListing, ACategoryWithSubCategoriesListsItsOwnElementsToo) {
    commands.FillCategoryList();
    ASSERT_EQ(commands.CategoryEntries().size(), 3u) << "top-level categories only";
    commands.onListBoxClick(Entry(6));
    EXPECT_EQ(commands.ExpandedEntry(), Entry(6));
    // The worktop belongs to Furniture itself and the vanities to the cupboards below it. The
    // worktop comes last although it was added to the database before them.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Vanity 60", "Vanity 80", "Worktop"}));
    EXPECT_FALSE(commands.LeafCategoryChosen());
    EXPECT_EQ(window.lists.CategoryElements(), window.elementList.get());
    EXPECT_TRUE(window.workerRunning);

    // The sub-category from the expanded entry's sub-list: its path in the
    // sub-list, its elements listed.
    ASSERT_EQ(commands.CategoryEntries()[Entry(6)].subList, (Path{{"Cupboards", 12, 15}}));
    // The argument is a position in the expanded entry's sub-list, not a category id; position 0
    // is Cupboards, id 12.
    commands.OnSubCategoryListClick(0);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Vanity 60", "Vanity 80"}));
    EXPECT_TRUE(commands.LeafCategoryChosen());
    EXPECT_EQ(commands.ChosenCategory(), 12);
    // Choosing the sub-category leaves the sub-list as it was: Cupboards now stands there as the
    // path at 15 instead of as a child at 15, and it has no children to add.
    EXPECT_EQ(commands.CategoryEntries()[Entry(6)].subList, (Path{{"Cupboards", 12, 15}}));
}

TEST_F(CatalogueListing, AReplacedListIsKeptUntilNoWorkerMayHoldIt) {
    commands.FillCategoryList();
    // With the worker reported as unfinished, the first list may still be read, so replacing it
    // must set it aside instead of deleting it.
    window.workersFinished = false;  // the stopped worker is still on its last step
    commands.onListBoxClick(Entry(6));
    TElementLista* first = window.elementList.get();
    commands.onListBoxClick(Entry(1));
    // Comparing the addresses is meaningful because the first list is still alive in the retired
    // ones; had it been freed, the new list could have received the same address.
    EXPECT_NE(window.elementList.get(), first);
    EXPECT_EQ(commands.RetiredListCount(), 1);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Bath"}));
    window.workersFinished = true;
    // Once the workers have finished, the stop command is a point at which the retired lists are
    // released.
    commands.ZatrzymajLadowanieClick();
    EXPECT_EQ(commands.RetiredListCount(), 0);
}

TEST_F(CatalogueListing, NothingFoundLeavesNoListAndNoWorker) {
    commands.FillCategoryList();
    // The dearest element costs 1899, so a range from 5000 to 6000 matches nothing. The outcome
    // must be a null list, not an empty one, in the window and in the lists object alike.
    window.lowestPrice = 5000;
    window.highestPrice = 6000;
    commands.onPriceFilterChange(true);
    commands.onListBoxClick(Entry(1));
    EXPECT_EQ(window.elementList, nullptr);
    EXPECT_EQ(window.lists.CategoryElements(), nullptr);
    EXPECT_FALSE(window.workerRunning);
    EXPECT_TRUE(window.loadingBackground);
    EXPECT_FALSE(window.loadingIndicator);
    EXPECT_TRUE(window.notice.isNull());
}

TEST_F(CatalogueListing, ThePriceFilterKeepsCategoriesWithElementsInTheRange) {
    window.lowestPrice = 1000;
    window.highestPrice = 1600;
    commands.onPriceFilterChange(true);
    EXPECT_TRUE(window.priceControls);
    // Applies the range to the category list. Furniture stays on the strength of the two vanities
    // in its sub-category, although its own worktop at 690 is too cheap.
    commands.onAcceptPriceFilter();
    std::vector<int> ids;
    for (const TCategoryEntry& e : commands.CategoryEntries()) ids.push_back(e.id);
    // Baths (1899) drops out; Furniture keeps its cupboards; the user's
    // objects have no catalogue elements.
    EXPECT_EQ(ids, (std::vector<int>{6}));
    commands.onListBoxClick(Entry(6));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Vanity 60", "Vanity 80"}));
    // Switching the filter off restores all three top-level entries without a further accept.
    commands.onPriceFilterChange(false);
    EXPECT_EQ(commands.CategoryEntries().size(), 3u);
}

TEST_F(CatalogueListing, TheUsersOwnObjectsAreListedByTheirOwnCommand) {
    owned.push_back(std::make_unique<TElement>());
    TElement& mine = *owned.back();
    mine.UserObject = 1;
    // The window hands out these objects when the command to load the user's own ones reaches it,
    // and counts each such request.
    window.userObjects = {&mine};
    commands.FillCategoryList();
    // A catalogue category is opened first so that a worker is running. The check below then shows
    // that moving to the user's objects stops it and starts no other.
    commands.onListBoxClick(Entry(6));
    commands.onListBoxClick(Entry(kUserObjectsCategory));
    EXPECT_EQ(window.userObjectLoads, 1);
    EXPECT_FALSE(window.workerRunning);
    // Their entries' tags are their places in the element list.
    ASSERT_NE(window.elementList, nullptr);
    EXPECT_EQ(window.elementList->GetAt(0), &mine);
    EXPECT_EQ(window.lists.CategoryElements(), window.elementList.get());
}

// ---- the popup and the shop page --------------------------------------------------

TEST(ElementPopup, SizesInCentimetresAndTheShopPrice) {
    TElement element;
    TElementDaneBazowe* base = element.GetBaseData();
    base->Name = "Vanity";
    // Sizes go in as millimetres and come out as centimetres with one decimal, so 600 is shown as
    // 60.0cm.
    base->SetSize(600, 400, 850);
    struct Case {
        const char* price;
        const char* secondPrice;
        QString shown;
    } cases[] = {
        {"99", "79", QStringLiteral("79zł")},
        {"99", "", QStringLiteral("99zł")},
        {"", "79", QString()},
    };
    for (const Case& c : cases) {
        // Slot 7 holds the price and slot 8 a second one that replaces it when filled, so 99 and
        // 79 show 79. Without a first price nothing is shown, even if the second is there.
        base->ShopData[7] = c.price;
        base->ShopData[8] = c.secondPrice;
        EXPECT_EQ(ElementPopupData(element, false, QLocale::c()).price, c.shown) << c.price << "/" << c.secondPrice;
    }
    const TElementPopupData english = ElementPopupData(element, false, QLocale::c());
    EXPECT_EQ(english.name, QStringLiteral("Vanity"));
    EXPECT_EQ(english.length, QStringLiteral("60.0cm"));
    EXPECT_EQ(english.width, QStringLiteral("40.0cm"));
    EXPECT_EQ(english.height, QStringLiteral("85.0cm"));
    // The decimal sign follows the locale passed in. The group separator does not, so 12345 mm
    // below has to read 1234.5cm in one run of digits.
    EXPECT_EQ(ElementPopupData(element, false, QLocale(QLocale::Polish)).length, QStringLiteral("60,0cm"));
    base->SetSize(12345, 0, 0);
    EXPECT_EQ(ElementPopupData(element, false, QLocale::c()).length, QStringLiteral("1234.5cm")) << "no group separator";
    // This data was made while the address slot was still empty; the links appear once slot 5 is
    // filled and the data is built again.
    EXPECT_FALSE(english.shopLinks);
    base->ShopData[5] = "https://shop.example/p/1";
    EXPECT_TRUE(ElementPopupData(element, true).shopLinks);
    EXPECT_TRUE(ElementPopupData(element, true).cupboardMode);
}

TEST(ElementPopup, SitsAboveLeftOfTheMouseButInsideTheViewsTopLeft) {
    // The corner is the mouse position less the popup's size and a gap of 4, with each coordinate
    // raised to the panel's corner if it falls short. For the mouse at (900, 120), x is 900 - 424
    // - 4 = 472, while y would be 120 - 160 - 4 = -44 and becomes 100.
    const QSize popup(424, 160);
    const QPoint panel(300, 100);
    struct Case {
        QPoint mouse;
        QPoint corner;
    } cases[] = {
        {{900, 500}, {900 - 424 - 4, 500 - 160 - 4}},
        {{310, 120}, {300, 100}},  // close to the view's top-left corner
        {{900, 120}, {472, 100}},
        {{310, 500}, {300, 336}},
    };
    for (const Case& c : cases) EXPECT_EQ(ElementPopupPosition(c.mouse, popup, panel), c.corner) << c.mouse.x();
}

TEST(ShopPage, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {
        {"http://shop.example/p/1", true},
        {"https://shop.example/p/1?x=2", true},
        {"HTTPS://Shop.Example/p", true},
        {"  https://shop.example/p  ", true},
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://shop.example/p", false},
        {"shop.example/p", false},
        {"http:///nohost", false},
        {"/usr/bin/xterm", false},
    };
    // An empty result means the address is refused. The cases require an http or https scheme in
    // either letter case and a host, and allow spaces around the address. One without a scheme is
    // refused, not completed.
    for (const Case& c : cases) {
        // Fresh shop data for each case, so no address carries over from the one before. Slot 5 is
        // the same one that switches on the popup's links.
        TElementShopData shop;
        shop[5] = c.address;
        EXPECT_EQ(!ShopPageAddress(shop).isEmpty(), c.opened) << c.address;
    }
}

}  // namespace

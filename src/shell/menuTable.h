// The main window's menu as data: the ten bars, their items in bar order, and what each action
// does (the screen it opens, the transaction entry it selects first, the footer panel, whether
// the screen fills the work area). The main window builds its bars and actions from these
// tables and runs every screen action through one handler.
#pragma once

#include <QByteArray>
#include <QList>

#include <span>

namespace menutable
{

// Bar Tags; a bar's Tag is also the number of the rights part that governs it.
enum BarTag {
    BarPln = 1,
    BarMultibil = 2,
    BarLaporan = 3,
    BarUtility = 4,
    BarKolektif = 5,
    BarSetting = 6,
    BarRegistrasi = 7,
    BarBpjs = 8,
    BarMultiPayment = 9,
    BarLakuPandai = 10,
};
inline constexpr int BarCount = 10;

struct MenuBarSpec {
    int tag;
    const char *name;      // the bar control
    const char *container; // the container that holds it
    const char *caption;
};

// How an action picks its transaction entry before the screen opens.
enum class EntryRule {
    None,             // the screen chooses its own
    Fixed,            // MenuActionSpec::entry
    PrepaidByItemTag, // ServiceEntryForPrepaidTag(MenuItemTag)
};

struct MenuActionSpec {
    const char *name;  // the action, e.g. "actPDAM"
    const char *opens; // the screen's class; nullptr for commands that open no screen
    EntryRule entryRule;
    int entry;      // with EntryRule::Fixed
    bool footer;    // the footer panel is shown first
    bool fit;       // the screen fills the work area
    bool trainFlag; // sets TrainMenuFlag
};

struct MenuItemSpec {
    int bar;             // Tag of its bar
    const char *caption; // "" for the blank items
    int tag;             // the item's Tag (0: none)
    const char *action;  // nullptr: a click does nothing
    bool enabledAtDesign;
    const char *hint; // nullptr: none
};

std::span<const MenuBarSpec> menuBars();
// Every item of every bar, bars in Tag order, items in bar order.
std::span<const MenuItemSpec> menuItems();
std::span<const MenuActionSpec> menuActions();

const MenuBarSpec *barSpec(int tag);
const MenuActionSpec *actionSpec(const QByteArray &name);
// The items of one bar in bar order.
QList<const MenuItemSpec *> itemsOfBar(int tag);

// The order in which the menu rights are applied to the bars.
std::span<const int> rightsOrder();

// A rights part read as a number with "." removed: true when it is 0 or is no number at all.
// Any run of digits counts, however long, so a long part never overflows into "not a number".
bool rightsPartIsZero(const QByteArray &part);

} // namespace menutable

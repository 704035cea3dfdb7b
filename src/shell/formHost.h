// How the main window hosts its work screens: the registry through which screen units make
// their screens available to a menu action, the work area that aligns its panels and screens,
// and the form variables (one live instance per screen) with freeing and placing.
//
// The libraries are static, so a screen unit cannot register itself from a static initialiser
// (nothing would pull its object file in). Each screen folder offers one function that calls
// RegisterWorkForm for its screens (RegisterShellScreens, RegisterBillerScreens,
// RegisterKolektifScreens, RegisterTravelScreens), and main() calls them all once, through
// RegisterAllScreens (src/app/screens.h), before the login:
//
//     RegisterWorkForm("actPDAM", [](QWidget *parent) { return new Tf_pdam(parent); });
//
// An action with no registered screen opens an empty frame titled with the menu caption.
#pragma once

#include "common/uColors.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class TF_MenuUtama;


// Makes the screen of an action, as a child of parent (the work area). It runs the screen's own
// creation steps; the main window places and shows it afterwards.
using WorkFormFactory = std::function<QWidget *(QWidget *parent)>;
void RegisterWorkForm(const QByteArray &action, WorkFormFactory factory);
WorkFormFactory workFormFactory(const QByteArray &action);
// The actions that have a registered screen, sorted.
QList<QByteArray> registeredWorkForms();

// An action of the menu that opens no work screen (lock, security login, updater).
using MenuCommand = std::function<void(TF_MenuUtama &)>;
void RegisterMenuCommand(const QByteArray &action, MenuCommand command);
MenuCommand menuCommand(const QByteArray &action);

// Drops every registration (tests).
void clearMenuRegistrations();

// The work area: children aligned to the top or the bottom take the full width in that order,
// children aligned to fill take what is left; the others stay where they were put.
class TWorkArea : public QWidget
{
    Q_OBJECT
public:
    enum class Align { None, Top, Bottom, Client };

    explicit TWorkArea(QWidget *parent = nullptr);

    static void setAlign(QWidget *child, Align align);
    static Align align(const QWidget *child);
    void realign();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_aligning = false;
};

class TFormHost
{
public:
    // centrePanel: the screens are centred in it horizontally.
    TFormHost(TWorkArea *workArea, QWidget *centrePanel);
    ~TFormHost();
    TFormHost(const TFormHost &) = delete;
    TFormHost &operator=(const TFormHost &) = delete;

    // The form variable of a screen class: the instance opened last, or null.
    QPointer<QWidget> &formVariable(const QByteArray &formClass);
    QWidget *form(const QByteArray &formClass) const;

    // Asks every work form shown in the work area, the top one first, whether it may be hidden
    // for another screen (TWorkForm::letGoForAnotherScreen); false as soon as one stays.
    bool formsLetGo();

    // Frees the instance held by form and hides every child of the work area but the footer,
    // the "lblInfokavovnq" label and the information panel, which goes back to the top.
    // While an exchange waits the instance is only hidden and freed at a later call: its
    // request may be the one waiting.
    void freeForm(QPointer<QWidget> &form, QWidget *infoPanel);

    // Top 2, centred, the work colour, child of the work area, shown; fit screens fill the
    // area except on a desktop exactly 800 pixels wide, where they keep their own size.
    void place(QWidget *form, bool fit);
    static bool fitAllowed();

    // Instances waiting to be freed once no exchange runs.
    int pendingFrees() const { return int(m_pendingFree.size()); }

    // The host of the live main window, or null.
    static TFormHost *current();

private:
    void freePending();

    static TFormHost *s_current;

    TWorkArea *m_workArea;
    QWidget *m_centre;
    QHash<QByteArray, QPointer<QWidget>> m_forms;
    QList<QPointer<QWidget>> m_pendingFree;
};

// A form that follows another in the work area (a payment form after its search or booking):
// placed as TFormHost::place places a screen, fitted to the work area when Fit says so (a form
// that must cover the one it follows). Without a main window (in tests) it is shown by itself.
void placeFollowUpForm(QWidget *Form, bool Fit = false);

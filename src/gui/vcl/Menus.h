// Main menu and menu entries: a thin layer over QMenuBar, QMenu and QAction.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

// Gives every caption without an explicit access key ("&" before a character)
// the earliest letter (A-Z, either case) or digit that no other caption of the
// same menu has as its key, marked with "&" at its first occurrence. Captions
// with an explicit key keep it; "-" (a separator) and captions without a free
// character get none. Keys are compared without regard to case.
QStringList AssignAccessKeys(const QStringList& captions);

// The access key of a caption, as Qt underlines it: the character after the
// first single "&", upper-cased, or a null QChar.
QChar AccessKeyOf(const QString& caption);

class TMenuItem : public QObject {
public:
    TMenuItem(const QString& name, QString caption, QObject* owner);

    QString Name() const { return objectName(); }
    const QString Caption;                // as designed, without computed access keys
    std::function<void()> OnClick;        // an entry: chosen; a menu: opened

    bool IsSeparator() const { return Caption == QLatin1String("-"); }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    QAction* Action() const { return action_; }   // the entry as shown (caption with access key)
    QMenu* DropDown() const { return menu_; }     // its drop-down menu, if it has entries

private:
    friend class TMainMenu;
    std::vector<TMenuItem*> items_;
    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
};

class TMainMenu : public QObject {
public:
    TMainMenu(const QString& name, QObject* owner);

    // Builds the menu tree: parent == nullptr puts an entry on the menu bar.
    void Add(TMenuItem* item, TMenuItem* parent);
    // Creates the Qt menu bar of the window from the tree, with access keys.
    void AttachTo(QMainWindow* window);

    const std::vector<TMenuItem*>& Items() const { return items_; }
    QMenuBar* Bar() const { return bar_; }

private:
    void Build(TMenuItem* item, QMenu* menu);
    std::vector<TMenuItem*> items_;
    QMenuBar* bar_ = nullptr;
};

/*
 * Links menu entries into a tree and turns that tree into the window's Qt menu bar. Add only
 * records where an entry belongs; AttachTo then creates the menus on the bar and hands each to
 * Build, which fills it and calls itself for nested ones. Access keys are worked out separately
 * for each level, on copies of the captions. An entry must be added before AttachTo to be shown,
 * whereas OnClick is looked up at each click and may be set later.
 */
#include "Menus.h"

#include "ErrorDisplay.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

bool IsKeyCharacter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Index of the character after the first single "&", or -1.
qsizetype ExplicitKeyIndex(const QString& caption)
{
    // Stopping one short keeps caption[i + 1] valid, so a trailing "&" marks no key.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return i + 1;
        ++i; // "&&" is a literal ampersand
    }
    return -1;
}

} // namespace

QChar AccessKeyOf(const QString& caption)
{
    const qsizetype i = ExplicitKeyIndex(caption);
    return i < 0 ? QChar() : caption[i].toUpper();
}

QStringList AssignAccessKeys(const QStringList& captions)
{
    QStringList result = captions;
    QString taken;
    // Explicit keys are gathered from all captions first, so that a computed key cannot take one
    // that stands further down: "File" before "&Find" finds F taken and becomes "F&ile".
    for (const QString& caption : captions) {
        const QChar key = AccessKeyOf(caption);
        if (!key.isNull())
            taken += key;
    }
    for (QString& caption : result) {
        if (caption == QLatin1String("-") || !AccessKeyOf(caption).isNull())
            continue;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar c = caption[i];
            if (c == QLatin1Char('&')) { // "&&": skip the literal ampersand
                ++i;
                continue;
            }
            if (IsKeyCharacter(c) && !taken.contains(c.toUpper())) {
                taken += c.toUpper();
                // The loop must end here: the insertion shifts the character to i + 1, and going
                // on would mark a second one.
                caption.insert(i, QLatin1Char('&'));
                break;
            }
        }
    }
    return result;
}

TMenuItem::TMenuItem(const QString& name, QString caption, QObject* owner) : QObject(owner), Caption(std::move(caption))
{
    setObjectName(name);
}

TMainMenu::TMainMenu(const QString& name, QObject* owner) : QObject(owner)
{
    setObjectName(name);
}

void TMainMenu::Add(TMenuItem* item, TMenuItem* parent)
{
    (parent ? parent->items_ : items_).push_back(item);
}

namespace {
QStringList CaptionsOf(const std::vector<TMenuItem*>& items)
{
    QStringList captions;
    for (const TMenuItem* item : items)
        captions << item->Caption;
    return captions;
}
} // namespace

void TMainMenu::AttachTo(QMainWindow* window)
{
    bar_ = window->menuBar();
    bar_->setObjectName(objectName());
    const QStringList shown = AssignAccessKeys(CaptionsOf(items_));
    // An entry on the bar becomes a drop-down menu even without entries of its own; in Build such
    // an entry is a plain action.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        TMenuItem* item = items_[i];
        item->menu_ = bar_->addMenu(shown[qsizetype(i)]);
        item->menu_->setObjectName(item->objectName());
        item->action_ = item->menu_->menuAction();
        Build(item, item->menu_);
    }
}

void TMainMenu::Build(TMenuItem* menuItem, QMenu* menu)
{
    // Opening a drop-down menu is the menu's own click.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menuItem] {
        if (menuItem->OnClick)
            ErrorDisplay::HandleEvent(menuItem->OnClick);
    });
    const QStringList shown = AssignAccessKeys(CaptionsOf(menuItem->items_));
    for (std::size_t i = 0; i < menuItem->items_.size(); ++i) {
        TMenuItem* item = menuItem->items_[i];
        if (item->IsSeparator()) {
            item->action_ = menu->addSeparator();
        } else if (!item->items_.empty()) {
            item->menu_ = menu->addMenu(shown[qsizetype(i)]);
            item->menu_->setObjectName(item->objectName());
            item->action_ = item->menu_->menuAction();
            Build(item, item->menu_);
            // The name went to the menu, so the naming below is skipped and the action stays
            // unnamed.
            continue;
        } else {
            item->action_ = menu->addAction(shown[qsizetype(i)]);
            // The lambda holds a bare pointer, so the entry must live as long as the menu, whose
            // destruction ends the connection.
            QObject::connect(item->action_, &QAction::triggered, menu, [item] {
                if (item->OnClick)
                    ErrorDisplay::HandleEvent(item->OnClick);
            });
        }
        item->action_->setObjectName(item->objectName());
    }
}

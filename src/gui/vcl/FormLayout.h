// A form's layout is a table of its elements with their names, properties and
// event handlers; LoadLayout creates the elements, stores them in the form's
// members and connects the handlers, then runs the form's creation event.
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <span>

struct TFontDesc {
    const char* Name;
    int PixelHeight;
};

template <class F>
struct TMenuItemDesc {
    TMenuItem* F::*Member;
    const char* Name;
    const char* Caption;
    TMenuItem* F::*Parent;  // nullptr: on the menu bar
    void (F::*OnClick)();   // nullptr: no command
};

template <class F>
struct TLabelDesc {
    TLabel* F::*Member;
    const char* Name;
    int Left, Top, Width, Height;
    const char* Caption;
    TMemo* F::*FocusControl = nullptr;  // the control the label names
};

template <class F>
struct TMemoDesc {
    TMemo* F::*Member;
    const char* Name;
    int Left, Top, Width, Height;
    TFontDesc Font;
    void (F::*OnChange)();
};

template <class F, class D>
struct TFileDialogDesc {
    D* F::*Member;
    const char* Name;
    const char* DefaultExt;
    const char* FileName;
    const char* Filter;
    const char* Title = nullptr;  // nullptr: the standard title
    unsigned Options = 0;         // TOpenOption
};

template <class F>
struct TFormLayout {
    const char* Name;
    int Left, Top, Width, Height;
    const char* Caption;
    TFontDesc Font;
    TMainMenu* F::*Menu;
    const char* MenuName;
    std::span<const TMenuItemDesc<F>> MenuItems;  // in display order, children after their parent
    std::span<const TLabelDesc<F>> Labels;
    std::span<const TMemoDesc<F>> Memos;         // in tab order
    std::span<const TFileDialogDesc<F, TOpenDialog>> OpenDialogs;
    std::span<const TFileDialogDesc<F, TSaveDialog>> SaveDialogs;
    void (F::*OnCreate)();
    bool (F::*OnCloseQuery)();   // nullptr: the window closes at once
    const char* IconFolder = nullptr;  // a resource folder with the icon's PNGs, one per size
};

void ApplyFormProperties(TForm& form, const char* name, int left, int top, int width, int height, const char* caption,
                         const TFontDesc& font);
void PlaceControl(QWidget* control, const char* name, int left, int top, int width, int height);
void SetFont(QWidget* control, const TFontDesc& font);
// The window's icon from every image in the folder; the window system takes the size it needs.
void SetIcon(QWidget* window, const char* folder);

template <class F, class D>
void LoadDialogs(F& form, std::span<const TFileDialogDesc<F, D>> dialogs)
{
    for (const auto& d : dialogs) {
        D* dialog = new D(QString::fromUtf8(d.Name), &form);
        dialog->DefaultExt = QString::fromUtf8(d.DefaultExt);
        dialog->FileName = QString::fromUtf8(d.FileName);
        dialog->Filter = QString::fromUtf8(d.Filter);
        if (d.Title)
            dialog->Title = QString::fromUtf8(d.Title);
        dialog->Options = d.Options;
        form.*d.Member = dialog;
    }
}

template <class F>
void LoadLayout(F& form, const TFormLayout<F>& layout)
{
    ApplyFormProperties(form, layout.Name, layout.Left, layout.Top, layout.Width, layout.Height, layout.Caption,
                        layout.Font);
    if (layout.IconFolder)
        SetIcon(&form, layout.IconFolder);

    TMainMenu* menu = new TMainMenu(QString::fromUtf8(layout.MenuName), &form);
    form.*layout.Menu = menu;
    for (const auto& d : layout.MenuItems) {
        TMenuItem* item = new TMenuItem(QString::fromUtf8(d.Name), QString::fromUtf8(d.Caption), menu);
        form.*d.Member = item;
        menu->Add(item, d.Parent ? form.*d.Parent : nullptr);
        if (d.OnClick)
            item->OnClick = [&form, h = d.OnClick] { (form.*h)(); };
    }
    menu->AttachTo(&form);

    for (const auto& d : layout.Labels) {
        TLabel* label = new TLabel(QString::fromUtf8(d.Caption), form.ClientArea());
        PlaceControl(label, d.Name, d.Left, d.Top, d.Width, d.Height);
        form.*d.Member = label;
    }
    QWidget* previous = nullptr;
    for (const auto& d : layout.Memos) {
        TMemo* memo = new TMemo(form.ClientArea());
        PlaceControl(memo, d.Name, d.Left, d.Top, d.Width, d.Height);
        SetFont(memo, d.Font);
        if (d.OnChange)
            memo->OnChange = [&form, h = d.OnChange] { (form.*h)(); };
        if (previous)
            QWidget::setTabOrder(previous, memo);
        previous = memo;
        form.*d.Member = memo;
    }
    // A label names its control for a screen reader (and moves the focus there on its access key).
    for (const auto& d : layout.Labels)
        if (d.FocusControl)
            (form.*d.Member)->setBuddy(form.*d.FocusControl);
    LoadDialogs(form, layout.OpenDialogs);
    LoadDialogs(form, layout.SaveDialogs);
    if (layout.OnCloseQuery)
        form.OnCloseQuery = [&form, h = layout.OnCloseQuery] { return (form.*h)(); };
    if (layout.OnCreate)
        (form.*layout.OnCreate)();
}

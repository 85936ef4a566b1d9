// A program's own modal window: a dialog built by the program (a result, a
// chart), shown modally. While a test has armed the dialog script
// (DialogScript.h), it records what it would show and takes the scripted
// answer instead of showing itself, like the layer's own dialogs.
#pragma once

#include "DialogScript.h"

#include <functional>

class QDialog;

// Shows the form modally: an accepted form gives mrOk, every other way out
// (its closing button, Esc, the close box) mrCancel. describe tells what the
// form shows (Kind Form, its title, its fields as text, its buttons by result)
// for the dialog script; it is called only while the script answers forms,
// since a form may hold a text of many megabytes.
TModalResult ShowModal(QDialog& form, const std::function<TDialogShown()>& describe);

// As above, for a form whose accepting button runs an action first: the form
// closes with mrOk only when the action succeeds (returns true). When it
// declines or fails (its error shown over the form), the form stays open, and
// under the dialog script it is recorded again and takes the next answer. The
// form calls Accepting() from its accept().
TModalResult ShowModal(QDialog& form, const std::function<TDialogShown()>& describe,
                       const std::function<bool()>& accepting);
// Runs the action of an accepting button, its error shown: whether it succeeded.
bool Accepting(const std::function<bool()>& action);

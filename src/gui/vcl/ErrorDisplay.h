// The default error display. Every event handler runs through HandleEvent: an
// exception that it throws ends the handler and is shown in a modal stop box,
// and the program goes on. No exception ever reaches Qt's event loop.
#pragma once

#include <QString>
#include <functional>

namespace ErrorDisplay {

void HandleEvent(const std::function<void()>& handler);

// A modal stop box with the message (period rule applied), the application
// title and one OK button.
void ShowException(const QString& message);

// The title of the stop box: the executable's name without folder and
// without everything from the first "." on, the first character unchanged
// and the rest in lower case.
QString TitleFromExeName(const QString& executablePath);
QString Title();

// A period is appended unless the message is empty or its last character's
// code is not above that of ".".
QString WithPeriod(const QString& message);

} // namespace ErrorDisplay

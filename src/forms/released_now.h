#pragma once

// Deletes now the windows and controls released by the code of the event
// under way (the toolkit hands them to QObject::deleteLater while a handler
// runs). Qt deletes those only once that event is over, and some events last
// a whole session: the agent's step machine runs inside one tick of the
// wizard's timer, job after job when the operator repeats, so every report
// window it released would stay alive, hidden, until the agent ends. Only
// for code that knows the events of what it released are over (a modal
// window whose show has returned); a form with a handler still running keeps
// its widgets anyway (forms/dispatch_scope.h).
namespace corvimo::forms {

void DeleteReleasedNow();

}  // namespace corvimo::forms

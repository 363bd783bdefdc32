#pragma once

// The user's runtime folder (XDG_RUNTIME_DIR), where Qt and the session's
// services keep sockets and locks. A login session sets it; a machine
// without one (a service, a container, a CI job) does not, and Qt then falls
// back to <temp>/runtime-<user> with a warning on every start, which would
// stand among the program's own messages.
namespace corvimo::sys {

// When XDG_RUNTIME_DIR is unset, sets it to the folder Qt would fall back
// to, made when missing, if that is a folder (not a link) of this user that
// only the user can enter (mode 0700). Anything else there is not taken:
// the variable stays unset and Qt says what is wrong with the folder. Call
// it first in main, before Qt or a child process reads the environment.
void UsePrivateRuntimeFolder();

}  // namespace corvimo::sys

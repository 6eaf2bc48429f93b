#pragma once
// Which build this is: the source commit, and a digest of uncommitted changes when there are
// any. Recordings carry it, because a session replays exactly only on the code that made it.
namespace Orvik::Utils {

const char* BuildId();

}  // namespace Orvik::Utils

// What the skin manager asks of the window skinning (skin::AutoSkinProcs):
// the shown dialogs the thread hook skinned, and the skinned menus'
// hooking, switching and window regions.
#pragma once

namespace kelmo::skin {
struct TkAutoSkinProcs;
}

namespace kelmo::skinwnd {

void ConnectManagerProcs(skin::TkAutoSkinProcs& procs);

}  // namespace kelmo::skinwnd

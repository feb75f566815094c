// Whether a frame has built the engine's tables in this process: the first
// frame builds them. ResetEngineState clears it with the tables, so that the
// next frame builds them again.
#pragma once

namespace kov {

bool& FrameEngineStarted();

}  // namespace kov

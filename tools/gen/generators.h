// The picture generators of orvgen, one function per family of files. Each
// writes its finished files through the sink and returns false if any of
// them could not be made or written (the sink reports which).
#pragma once

#include "content_sink.h"

namespace orv::gen {

// The bold face every text picture is set in.
inline constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// The group name "nIIp" is set in the serif face, whose capital I has serifs.
inline constexpr const char* kSerifBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

bool makeOverlayPictures(ContentSink& sink);  // demologo, niiplogo, blanks, noise, film grain
bool makeFlarePictures(ContentSink& sink);    // starflaremagenta, Flarenew
bool makeSkyBoxes(ContentSink& sink);         // skybox2000..2005, skybox0000..0005
bool makeSceneTextures(ContentSink& sink);    // the shared scene texture library
bool makeFontSheet(ContentSink& sink);        // font.pcx

}  // namespace orv::gen

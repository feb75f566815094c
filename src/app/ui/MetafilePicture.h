// A Windows metafile (with or without its placeable header) drawn into an
// image: the start-up picture of a distributable program may be one.
#pragma once

#include <QByteArray>
#include <QImage>

namespace kov {

// True when this build can read metafiles (the metafile library was there
// when it was built).
bool MetafilesReadable();
// The metafile in Bytes drawn at its own size (96 pixels an inch) on white;
// a null image when it cannot be read (damaged, empty, or no reader).
QImage MetafileImage(const QByteArray& bytes);

}  // namespace kov

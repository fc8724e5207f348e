// The path that a drop from a file manager or the clipboard offers for a path field.
#pragma once

#include <QString>

class QMimeData;

// One local file or folder from a list of URLs (what file managers drag and copy), or one line
// of text that is an absolute path (a final line end is ignored). Empty when the data offers no
// path, or more than one.
QString OfferedPath(const QMimeData* data);

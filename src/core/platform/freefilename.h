#pragma once

#include <QString>

// The name a new file is proposed under, so that saving it never replaces another file unasked:
// path itself when nothing is there (or it is ownPath, the file the caller already holds), else
// the first of "<stem>-2.<suffix>", "<stem>-3.<suffix>", ... in the same folder for which that
// holds. The suffix is everything after the name's last dot ("Output.rtf": "Output-2.rtf").
QString freeFileName(const QString &path, const QString &ownPath = QString());

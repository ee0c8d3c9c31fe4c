#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file so that a crash or a full disk leaves either the old file or the new one,
// never a mixture: the bytes go to a temporary file beside the target, which then replaces it by
// rename. On failure *error (when given) says what went wrong, naming the file.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

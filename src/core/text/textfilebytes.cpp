#include "core/text/textfilebytes.h"

#include "core/platform/office/officereader.h"
#include "core/text/loadedtext.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

qint64 g_sizeLimit = LoadedText::defaultSizeLimit;

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / double(1 << 20), 'f', 1) + u" MB"_s;
}

} // namespace

bool readTextFileBytes(const QString &path, QByteArray *bytes, QString *error)
{
    // A FIFO would block for ever and a device never end: only plain files are texts.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        *error = u"Cannot read the text file %1: it is not a regular file"_s.arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Cannot read the text file %1: %2"_s.arg(path, file.errorString());
        return false;
    }
    if (!file.isSequential() && file.size() > g_sizeLimit) {
        *error = u"Cannot read the text file %1: it is %2, more than the %3 a text may have "
                 u"(the setting \"MaxTextMB\")"_s.arg(path, megabytes(file.size()),
                                                      megabytes(g_sizeLimit));
        return false;
    }
    // The limit holds for a file that grows while it is read, too. A read asks for a buffer of
    // the size it is given: the file's size (and a byte to see it grow), not the limit.
    const qint64 size = file.isSequential() ? 0 : file.size();
    *bytes = file.read(std::min(size, g_sizeLimit) + 1);
    if (bytes->size() > size && bytes->size() <= g_sizeLimit &&
        file.error() == QFileDevice::NoError)
        bytes->append(file.read(g_sizeLimit + 1 - bytes->size()));
    if (file.error() != QFileDevice::NoError) {
        *error = u"Cannot read the text file %1: %2"_s.arg(path, file.errorString());
        return false;
    }
    if (bytes->size() > g_sizeLimit) {
        bytes->clear();
        *error = u"Cannot read the text file %1: it is more than the %2 a text may have (the "
                 u"setting \"MaxTextMB\")"_s.arg(path, megabytes(g_sizeLimit));
        return false;
    }
    return true;
}

bool checkTextFileContent(const QString &path, QString *message)
{
    // What cannot be opened (or is no regular file) is said when the text is used, as of a
    // file that goes missing later.
    if (!QFileInfo(path).isFile())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    if (!OfficeReader::isPackage(file.read(8)))
        return true;
    file.close();
    QByteArray bytes;
    if (!readTextFileBytes(path, &bytes, message))
        return false;
    OfficeReader reader;
    reader.setTextLimit(LoadedText::sizeLimit());
    QString text;
    if (reader.readText(bytes, &text))
        return true;
    *message = u"%1: %2"_s.arg(path, reader.errorString());
    return false;
}

qint64 LoadedText::sizeLimit()
{
    return g_sizeLimit;
}

void LoadedText::setSizeLimit(qint64 bytes)
{
    g_sizeLimit = bytes > 0 ? bytes : defaultSizeLimit;
}

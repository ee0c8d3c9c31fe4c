#include "core/text/loadedtext.h"

#include "core/platform/codepage.h"
#include "core/platform/rtf/rtfreader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isRtf(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// The text of a plain text file, with every line end (CR LF, LF, CR) as one '\n', and the
// characters that QTextDocument takes for frame markers made U+FFFD.
QString decodePlainText(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        text = utf16.decode(QByteArrayView(bytes).sliced(2));
    } else {
        const QByteArrayView body = bytes.startsWith("\xEF\xBB\xBF")
                                        ? QByteArrayView(bytes).sliced(3)
                                        : QByteArrayView(bytes);
        QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                        QStringDecoder::Flag::Stateless);
        text = utf8.decode(body);
        if (utf8.hasError())
            text = cp1252::decode(bytes);
    }
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    const QChar *s = text.constData();
    const QChar *end = s + text.size();
    while (s < end) {
        const char16_t c = s->unicode();
        if (c == u'\r') {
            *d++ = u'\n';
            ++s;
            if (s < end && *s == u'\n')
                ++s;
            continue;
        }
        if (c == 0xFDD0 || c == 0xFDD1)
            *d++ = QChar(0xFFFD);
        else
            *d++ = *s;
        ++s;
    }
    out.truncate(d - out.constData());
    return out;
}

// The catalog text of plain text as decodePlainText gives it: as QTextDocument would hold it,
// every '\n', U+2029 and U+2028 a break of two characters.
QString plainCatalogText(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (QChar c : text) {
        if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            out += u"\r\n"_s;
        else
            out += c;
    }
    return out;
}

qint64 g_sizeLimit = LoadedText::defaultSizeLimit;

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / double(1 << 20), 'f', 1) + u" MB"_s;
}

bool readFile(const QString &path, QByteArray *bytes, QString *error)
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
    // The limit holds for a file that grows while it is read, too.
    *bytes = file.read(g_sizeLimit + 1);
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

} // namespace

qint64 LoadedText::sizeLimit()
{
    return g_sizeLimit;
}

void LoadedText::setSizeLimit(qint64 bytes)
{
    g_sizeLimit = bytes > 0 ? bytes : defaultSizeLimit;
}

LoadedText::LoadedText() : m_document(std::make_unique<QTextDocument>())
{
    m_document->setUndoRedoEnabled(false);
}

LoadedText::~LoadedText() = default;

void LoadedText::clear()
{
    m_document->clear();
    m_catalogText.clear();
    m_breaks.clear();
    m_catalogBreaks.clear();
    m_documentLength = 0;
    m_richText = false;
    m_error.clear();
}

bool LoadedText::load(const QString &path)
{
    clear();
    QByteArray bytes;
    if (!readFile(path, &bytes, &m_error))
        return false;
    return loadBytes(bytes, path);
}

bool LoadedText::loadBytes(const QByteArray &bytes, const QString &name)
{
    clear();
    if (isRtf(bytes)) {
        m_richText = true;
        RtfReader reader;
        if (!reader.read(bytes, m_document.get()) &&
            reader.status() != RtfReader::Status::Truncated) {
            const QString error = reader.errorString();
            clear();
            m_error = name.isEmpty() ? error : u"%1: %2"_s.arg(name, error);
            return false;
        }
    } else {
        m_document->setPlainText(decodePlainText(bytes));
    }
    m_document->setModified(false);
    buildCatalog();
    return true;
}

void LoadedText::buildCatalog()
{
    m_catalogText.reserve(m_document->characterCount() + m_document->blockCount());
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const int start = block.position();
        if (start > 0) {
            m_breaks.push_back(start - 1); // the paragraph separator before this block
            m_catalogText += u"\r\n"_s;
        }
        const QString text = block.text();
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = text.indexOf(QChar::LineSeparator, from);
            if (at < 0)
                break;
            m_catalogText += QStringView(text).sliced(from, at - from);
            m_catalogText += u"\r\n"_s;
            m_breaks.push_back(start + int(at));
            from = at + 1;
        }
        m_catalogText += QStringView(text).sliced(from);
    }
    m_documentLength = std::max(0, m_document->characterCount() - 1);
    m_catalogBreaks.resize(m_breaks.size());
    for (size_t i = 0; i < m_breaks.size(); ++i)
        m_catalogBreaks[i] = m_breaks[i] + int(i);
}

int LoadedText::toDocument(int catalogPos) const
{
    const int c = std::clamp(catalogPos, 0, length());
    // Breaks whose CR lies before c - 1 end before c; a break whose CR is at c - 1 has its LF at
    // c, which maps to the break itself.
    const auto it = std::lower_bound(m_catalogBreaks.begin(), m_catalogBreaks.end(), c - 1);
    const auto k = int(it - m_catalogBreaks.begin());
    if (it != m_catalogBreaks.end() && *it == c - 1)
        return m_breaks[size_t(k)];
    return c - k;
}

int LoadedText::toCatalog(int documentPos) const
{
    const int d = std::clamp(documentPos, 0, m_documentLength);
    const auto k = std::lower_bound(m_breaks.begin(), m_breaks.end(), d) - m_breaks.begin();
    return d + int(k);
}

bool LoadedText::catalogTextOf(const QString &path, QString *text, QString *error)
{
    QString message;
    QByteArray bytes;
    if (!readFile(path, &bytes, &message)) {
        if (error)
            *error = message;
        return false;
    }
    if (!isRtf(bytes)) {
        *text = plainCatalogText(decodePlainText(bytes));
        return true;
    }
    LoadedText loaded;
    if (!loaded.loadBytes(bytes, path)) {
        if (error)
            *error = loaded.errorString();
        return false;
    }
    *text = loaded.catalogText();
    return true;
}

#include "corpus.h"

#include "core/catalog/catalog.h"
#include "core/catalog/segmentmemo.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/codepage.h"
#include "core/platform/rtf/rtfwriter.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"
#include "core/retrieval/retrievalquery.h"
#include "core/text/loadedtext.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

enum class Language { English, German, French, Spanish, Danish, Greek, Russian };

struct Words
{
    Language language;
    int weight; // out of 100
    QStringList words;
};

const std::array<Words, 7> &languages()
{
    static const std::array<Words, 7> all = {{
        {Language::English, 40,
         u"the work was never easy and I thought about my family often anger came when they "
         u"asked again shift manager children money worried factory union felt really home "
         u"evening because we it that you but so just like know said always time"_s.split(u' ')},
        {Language::German, 15,
         u"die Arbeit war nie leicht und ich dachte oft an meine Familie Ärger kam wenn sie "
         u"wieder fragten Schicht Kinder Geld Sorgen Fabrik Gewerkschaft fühlte wirklich "
         u"Zuhause Abend weil größer müde Straße über"_s.split(u' ')},
        {Language::French, 12,
         u"le travail n'était jamais facile et je pensais souvent à ma famille colère quand "
         u"ils ont demandé encore équipe enfants argent inquiète usine syndicat été très "
         u"soirée parce que déjà garçon"_s.split(u' ')},
        {Language::Spanish, 10,
         u"el trabajo nunca fue fácil y pensaba a menudo en mi familia enojo cuando "
         u"preguntaron otra vez turno niños dinero preocupada fábrica sindicato sentí "
         u"realmente casa tarde porque año señor"_s.split(u' ')},
        {Language::Danish, 8,
         u"arbejdet var aldrig let og jeg tænkte ofte på min familie vrede når de spurgte "
         u"igen skift børn penge bekymret fabrik fagforening følte virkelig hjem aften fordi "
         u"år søster"_s.split(u' ')},
        {Language::Greek, 8,
         u"η δουλειά δεν ήταν ποτέ εύκολη και σκεφτόμουν συχνά την οικογένειά μου θυμός "
         u"όταν ρώτησαν ξανά βάρδια παιδιά χρήματα ανήσυχη εργοστάσιο σωματείο ένιωσα "
         u"σπίτι βράδυ γιατί"_s.split(u' ')},
        {Language::Russian, 7,
         u"работа никогда не была лёгкой и я часто думала о своей семье гнев приходил когда "
         u"они снова спрашивали смена дети деньги беспокоилась завод профсоюз чувствовала "
         u"дома вечером потому"_s.split(u' ')},
    }};
    return all;
}

bool isLatin(Language l)
{
    return l != Language::Greek && l != Language::Russian;
}

const Words &pickLanguage(QRandomGenerator &rng, bool latinOnly)
{
    for (;;) {
        int r = int(rng.bounded(100));
        for (const Words &w : languages()) {
            if (r < w.weight) {
                if (latinOnly && !isLatin(w.language))
                    break;
                return w;
            }
            r -= w.weight;
        }
    }
}

// One speaker's turn: a few sentences of one language.
QString turnText(QRandomGenerator &rng, const Words &w)
{
    QString text;
    const int sentences = 1 + int(rng.bounded(5));
    for (int s = 0; s < sentences; ++s) {
        const int n = 5 + int(rng.bounded(14));
        for (int i = 0; i < n; ++i) {
            QString word = w.words.at(rng.bounded(int(w.words.size())));
            if (i == 0)
                word[0] = word.at(0).toUpper();
            text += word;
            text += i + 1 < n ? u' ' : u'.';
        }
        if (s + 1 < sentences)
            text += u' ';
    }
    return text;
}

// Rich Text for text in the current font: ASCII as it is, code page bytes as \'hh (encoder null:
// cp1252), everything else as \uN with a '?' fallback.
QByteArray rtfEscaped(QStringView text, QStringEncoder *encoder)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
            continue;
        }
        if (c >= 0x20 && c < 0x80) {
            out += char(c);
            continue;
        }
        int byte = -1;
        if (!encoder) {
            byte = cp1252::fromUnicode(c);
        } else {
            const QByteArray b = encoder->encode(QStringView(&ch, 1));
            if (b.size() == 1 && b != "?" && !encoder->hasError())
                byte = uchar(b.at(0));
            encoder->resetState();
        }
        if (byte >= 0x80) {
            out += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            out += "\\u" + QByteArray::number(qint16(c)) + '?';
        }
    }
    return out;
}

struct Encoders
{
    QStringEncoder greek{"windows-1253", QStringEncoder::Flag::Stateless};
    QStringEncoder cyrillic{"windows-1251", QStringEncoder::Flag::Stateless};
};

QByteArray makeRtf(QRandomGenerator &rng, qint64 target, Encoders &enc)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl"
                     "{\\f0\\froman\\fcharset0 Times New Roman;}"
                     "{\\f1\\fswiss\\fcharset161 Arial Greek;}"
                     "{\\f2\\fswiss\\fcharset204 Arial Cyr;}"
                     "{\\f3\\fmodern\\fcharset0 Courier New;}}\n"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;"
                     "\\red0\\green0\\blue255;}\n"
                     "{\\stylesheet{\\ql \\f0\\fs24 Normal;}}\n"
                     "{\\info{\\title Interview}{\\author Morla corpus}}\n"
                     "\\paperw11906\\paperh16838\\margl1134\\margr1134\n";
    int turn = 0;
    while (out.size() < target) {
        ++turn;
        const Words &w = pickLanguage(rng, false);
        out += "\\pard\\plain\\ql\\sa120\\f0\\fs24 {\\b ";
        out += turn % 2 ? "I:" : "R:";
        out += "}\\tab ";
        QStringEncoder *encoder = nullptr;
        QByteArray font = "\\f0 ";
        // Greek and Russian as code page bytes of their font, now and then as \uN.
        const bool unicode = rng.bounded(5) == 0;
        if (w.language == Language::Greek) {
            font = "\\f1 ";
            encoder = unicode || !enc.greek.isValid() ? nullptr : &enc.greek;
        } else if (w.language == Language::Russian) {
            font = "\\f2 ";
            encoder = unicode || !enc.cyrillic.isValid() ? nullptr : &enc.cyrillic;
        }
        const QString text = turnText(rng, w);
        const QStringList words = text.split(u' ');
        out += '{' + font;
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (i)
                out += rng.bounded(40) == 0 ? QByteArray("\\line ") : QByteArray(" ");
            const int style = int(rng.bounded(30));
            const QByteArray word = rtfEscaped(words.at(i), encoder);
            if (style == 0)
                out += "{\\i " + word + '}';
            else if (style == 1)
                out += "{\\b\\cf2 " + word + '}';
            else if (style == 2)
                out += "{\\fs20 " + word + '}';
            else
                out += word;
        }
        out += "}\\par\n";
    }
    out += "}\n";
    return out;
}

// Plain text: UTF-8 with CR LF (Greek and Russian too), or cp1252 with LF (Latin languages).
QByteArray makePlain(QRandomGenerator &rng, qint64 target, bool utf8)
{
    QByteArray out;
    int turn = 0;
    while (out.size() < target) {
        ++turn;
        const Words &w = pickLanguage(rng, !utf8);
        const QString line = (turn % 2 ? u"I:\t"_s : u"R:\t"_s) + turnText(rng, w);
        QByteArray bytes;
        if (utf8)
            bytes = line.toUtf8() + "\r\n";
        else if (cp1252::encode(line, &bytes))
            bytes += '\n';
        out += bytes;
        if (turn % 4 == 0)
            out += utf8 ? "\r\n" : "\n";
    }
    return out;
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        *error = u"Cannot write %1: %2"_s.arg(path, f.errorString());
        return false;
    }
    return true;
}

// M codes: b level-1 codes, b below each, b below each of those, the rest a fourth level.
std::vector<Node *> makeCodeTree(NodeTree &tree, int count, Corpus *corpus)
{
    static const QStringList names =
        u"Arbeit,Familie,Gefühle,Geld,Gesundheit,Wohnung,Freizeit,Schule,Zukunft,Vergangenheit,"
        u"Work,Family,Emotions,Money,Health,Home,Leisure,Education,Future,Past,Travail,Société,"
        u"Conflit,Santé,Identité,Mémoire,Religión,Niñez,Trabajo,Børn,Hverdag"_s.split(u',');
    int b = 1;
    while ((b + 1) + (b + 1) * (b + 1) + (b + 1) * (b + 1) * (b + 1) <= count)
        ++b;
    std::vector<Node *> codes;
    Node *top = tree.topNode();
    quint32 color = 0x0000C0;
    auto add = [&](Node *parent, const QString &prefix) {
        const auto k = qsizetype(codes.size());
        const QString name = prefix + names.at(k % names.size()) + u' ' + QString::number(k + 1);
        Node *n = tree.appendChild(parent, name, 0, tree.takeNextNodeId(), 0, color);
        color = (color * 2654435761u + 0x203040u) & 0xFFFFFFu;
        codes.push_back(n);
        return n;
    };
    std::vector<Node *> level1, level2, level3;
    for (int i = 0; i < b && int(codes.size()) < count; ++i)
        level1.push_back(add(top, QString()));
    for (Node *p : level1)
        for (int i = 0; i < b && int(codes.size()) < count; ++i)
            level2.push_back(add(p, u"- "_s));
    for (Node *p : level2)
        for (int i = 0; i < b && int(codes.size()) < count; ++i)
            level3.push_back(add(p, u"-- "_s));
    for (size_t i = 0; int(codes.size()) < count && !level3.empty(); ++i)
        add(level3.at(i % level3.size()), u"--- "_s);
    // The chain: two level-1 branches overlapping, plus a level-2 code; the coincidence of a
    // level-2 code and a level-3 code.
    corpus->chain[0] = level1.at(0)->data.id;
    corpus->chain[1] = level1.at(std::min<size_t>(1, level1.size() - 1))->data.id;
    corpus->chain[2] =
        level2.empty() ? level1.back()->data.id : level2.at(level2.size() / 2)->data.id;
    corpus->coincidence[0] = level2.empty() ? level1.front()->data.id : level2.front()->data.id;
    corpus->coincidence[1] = level3.empty() ? level1.back()->data.id : level3.front()->data.id;
    return codes;
}

// A code, most often one of the first tenth (the main themes of a study are coded most).
Node *pickCode(QRandomGenerator &rng, const std::vector<Node *> &codes)
{
    const int n = int(codes.size());
    if (rng.bounded(3) == 0)
        return codes.at(rng.bounded(std::max(1, n / 10)));
    return codes.at(rng.bounded(n));
}

} // namespace

bool writeCorpus(const QString &parentFolder, const CorpusSpec &spec, Corpus *corpus,
                 QString *error)
{
    *corpus = Corpus();
    QRandomGenerator rng(spec.seed);
    Encoders encoders;
    const QDir parent(parentFolder);
    corpus->textFolder = parent.filePath(u"texts"_s);
    if (!QDir().mkpath(corpus->textFolder)) {
        *error = u"Cannot make the folder "_s + corpus->textFolder;
        return false;
    }

    // The texts: even numbers Rich Text, odd ones plain (UTF-8 and cp1252 taking turns).
    QStringList paths;
    for (int i = 0; i < spec.texts; ++i) {
        const qint64 target = 5000 + rng.bounded(45001);
        const bool rtf = i % 2 == 0;
        const QString path = textFilePath(
            corpus->textFolder,
            u"interview-%1.%2"_s.arg(i + 1, 5, 10, QChar(u'0')).arg(rtf ? u"rtf"_s : u"txt"_s));
        const QByteArray bytes =
            rtf ? makeRtf(rng, target, encoders) : makePlain(rng, target, i % 4 == 1);
        if (!writeBytes(path, bytes, error))
            return false;
        corpus->textBytes += bytes.size();
        paths << path;
    }

    NodeTree tree;
    ProjectPaths project;
    const ProjectResult created =
        createProjectNow(parentFolder, u"Corpus"_s, paths, tree, &project);
    if (!created.ok) {
        *error = created.message;
        return false;
    }
    corpus->projectFolder = project.folder;
    const std::vector<Node *> codes = makeCodeTree(tree, std::max(1, spec.codes), corpus);
    const NodeFileResult written = writeNodeFile(tree, project.nodeFile());
    if (!written.ok) {
        *error = written.message;
        return false;
    }

    // The catalogs, with a memo on every n-th segment.
    CatalogContext context;
    context.tree = &tree;
    context.projectFolder = project.folder;
    QTextDocument memo;
    std::vector<int> codedCounts;
    const QList<Node *> files = textFileNodes(tree);
    for (Node *file : files) {
        QString text;
        if (!LoadedText::catalogTextOf(file->name(), &text, error))
            return false;
        const auto length = qint32(text.size());
        auto opened = Catalog::openCatalog(context, file, length, false);
        if (!opened.catalog) {
            *error = opened.message;
            return false;
        }
        Catalog &cat = *opened.catalog;
        struct Span
        {
            qint32 begin, end;
        };
        std::vector<Span> spans;
        for (int s = 0; s < spec.segmentsPerText && length > 40; ++s) {
            const int kind = spans.empty() ? 0 : int(rng.bounded(3));
            Span span{};
            if (kind == 0) {
                const qint32 len =
                    20 + qint32(rng.bounded(std::max(1, std::min(1500, length / 4))));
                span.begin = qint32(rng.bounded(std::max(1, length - len)));
                span.end = std::min(length, span.begin + len);
            } else {
                const Span p = spans.at(rng.bounded(int(spans.size())));
                span.begin = p.begin + qint32(rng.bounded(std::max(1, p.end - p.begin - 1)));
                if (kind == 1) // nested
                    span.end =
                        span.begin + 1 + qint32(rng.bounded(std::max(1, p.end - span.begin)));
                else // overlapping
                    span.end = p.end + 10 + qint32(rng.bounded(300));
                span.end = std::min(span.end, length);
            }
            if (span.end <= span.begin)
                continue;
            Segment *seg = cat.addSegment(span.begin, span.end, pickCode(rng, codes), error);
            if (!seg)
                return false;
            spans.push_back(span);
            ++corpus->segments;
            if (spec.memoEveryNth > 0 && s % spec.memoEveryNth == spec.memoEveryNth - 1) {
                const QString memoPath =
                    segmentMemoPath(project.folder, file->data.id, seg->number());
                QDir().mkpath(segmentMemoFolder(project.folder, file->data.id));
                memo.setPlainText(u"Memo: "_s + turnText(rng, pickLanguage(rng, false)));
                if (!writeBytes(memoPath, RtfWriter::write(&memo), error))
                    return false;
                ++corpus->memos;
            }
        }
        if (cat.writeCatalog(error) < 0)
            return false;
        codedCounts.push_back(cat.segmentCount());
    }

    // The files table: four variables and the coding counts.
    Node *filesNode = tree.filesNode();
    VariableTable *table = variableTable(filesNode);
    if (!table && !openVariableTable(filesNode, project.folder, error))
        return false;
    table = variableTable(filesNode);
    if (!addVariables(*table, {u"Age"_s, u"Gender"_s, u"Place"_s, u"Year"_s},
                      {u"0"_s, u"1"_s, u"20"_s, u"0"_s}, project.folder, error))
        return false;
    static const QStringList places = u"Århus,København,Zürich,Köln,Besançon,Málaga,Athína,"
                                      u"Moskva,Leeds,Gent"_s.split(u',');
    for (qsizetype i = 0; i < files.size(); ++i) {
        const int row = table->findRowByName(files.at(i)->name());
        if (row < 0) {
            *error = u"The files table has no row for "_s + files.at(i)->name();
            return false;
        }
        const QVariantMap values = {
            {u"Age"_s, 18 + int(rng.bounded(70))},
            {u"Gender"_s, rng.bounded(2) ? u"F"_s : u"M"_s},
            {u"Place"_s, places.at(rng.bounded(int(places.size())))},
            {u"Year"_s, 1990 + int(rng.bounded(35))},
            {kFieldNumCod, codedCounts.at(size_t(i))},
        };
        if (!table->dbf().updateRow(row, values)) {
            *error = table->dbf().errorString();
            return false;
        }
    }
    return true;
}

RetrievalQuery corpusQuery(const NodeTree &tree, const Corpus &corpus)
{
    RetrievalQuery query;
    const int ops[3] = {opOverlap, opPlus, opEnd};
    for (int i = 0; i < 3; ++i)
        appendNode(query.chain, tree.findNodeById(corpus.chain[i]), false, ops[i]);
    return query;
}

#include "core/analysis/agreement.h"

#include "core/analysis/analysisrun.h"
#include "core/catalog/catalog.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/project/projectopener.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"
#include "core/text/loadedtext.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

AgreementCounts &AgreementCounts::operator+=(const AgreementCounts &o)
{
    both += o.both;
    firstOnly += o.firstOnly;
    secondOnly += o.secondOnly;
    neither += o.neither;
    firstSegments += o.firstSegments;
    firstAgreed += o.firstAgreed;
    secondSegments += o.secondSegments;
    secondAgreed += o.secondAgreed;
    return *this;
}

AgreementMeasures agreementMeasures(const AgreementCounts &c)
{
    AgreementMeasures m;
    // In doubles from here: the products of character counts outgrow 64-bit integers.
    const double a = double(c.both);
    const double b = double(c.firstOnly);
    const double s = double(c.secondOnly);
    const double d = double(c.neither);
    const double n = a + b + s + d;
    if (n > 0) {
        const double observed = (a + d) / n;
        m.agreement = observed;
        // Each coder's share of coded characters gives the agreement expected by chance.
        const double expected = ((a + b) * (a + s) + (s + d) * (b + d)) / (n * n);
        if (expected < 1.0)
            m.kappa = (observed - expected) / (1.0 - expected);
    }
    if (a + b + s > 0)
        m.codedAgreement = a / (a + b + s);
    // The coincidence matrix of two coders with one value each per character: o11 = 2a,
    // o00 = 2d, o01 = o10 = b + s; n1 and n0 are its margins.
    const double n1 = 2 * a + b + s;
    const double n0 = 2 * d + b + s;
    if (n1 > 0 && n0 > 0)
        m.alpha = 1.0 - (2 * n - 1) * (b + s) / (n0 * n1);
    return m;
}

bool sameProjectFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QString sameProjectText()
{
    return u"Both folders are the same project. Compare a project with another coder's copy of "
           u"it."_s;
}

ProjectResult openProjectToRead(const QString &folder, ProjectSession &session,
                                QStringList *warnings)
{
    ProjectPaths paths;
    if (const ProjectResult found = checkProjectFolder(folder, false, &paths); !found.ok)
        return found;
    session.setProject(paths);
    session.setReadOnly(true);
    const ProjectOpenReport r = ProjectOpener::read(folder, session.tree);
    if (!r.ok) {
        session.clearProject();
        return ProjectResult::failure(r.message, r.caption);
    }
    if (warnings)
        warnings->append(r.warnings());
    return {};
}

namespace {

// A span of catalog positions, begin up to, not including, end.
struct Span
{
    qint32 begin;
    qint32 end;
};

// A code of a tree: its path of names below the top node and its node.
struct TreeCode
{
    QStringList path;
    const Node *node;
};

QStringList pathOf(const Node *node)
{
    QStringList path;
    for (const Node *n = node; n && n->parent(); n = n->parent())
        path.prepend(n->name());
    return path;
}

// Every code of tree in tree order: the nodes below the top node other than the files node
// with its texts and the Trash with what lies in it.
std::vector<TreeCode> codesOf(const NodeTree &tree)
{
    std::vector<TreeCode> out;
    const Node *top = tree.topNode();
    if (!top)
        return out;
    const Node *files = tree.filesNode();
    std::vector<const Node *> stack;
    for (int i = top->childCount() - 1; i >= 0; --i)
        stack.push_back(top->child(i));
    while (!stack.empty()) {
        const Node *n = stack.back();
        stack.pop_back();
        if (n == files || n == tree.trashNode() || isInTrash(n))
            continue;
        out.push_back({pathOf(n), n});
        for (int i = n->childCount() - 1; i >= 0; --i)
            stack.push_back(n->child(i));
    }
    return out;
}

// The key of a path in a hash: the names joined by a character no name holds.
QString pathKey(const QStringList &path)
{
    return path.join(QChar(0x1F));
}

bool startsWith(const QStringList &path, const QStringList &prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (path[i] != prefix[i])
            return false;
    }
    return true;
}

// Joins spans sorted by begin into the ascending, disjoint spans they cover together.
void mergeSpans(const std::vector<Span> &in, std::vector<Span> &out)
{
    out.clear();
    for (const Span &s : in) {
        if (!out.empty() && s.begin <= out.back().end)
            out.back().end = std::max(out.back().end, s.end);
        else
            out.push_back(s);
    }
}

// The positions of s that the disjoint ascending spans of merged cover.
qint64 coveredLength(const Span &s, const std::vector<Span> &merged)
{
    auto it = std::upper_bound(merged.begin(), merged.end(), s.begin,
                               [](qint32 pos, const Span &m) { return pos < m.end; });
    qint64 covered = 0;
    for (; it != merged.end() && it->begin < s.end; ++it)
        covered += std::min(s.end, it->end) - std::max(s.begin, it->begin);
    return covered;
}

// The text of a stretch for the report: at most 200 characters (the beginning and the end of
// a longer one), each line break as "¶", tabs and other control characters as spaces.
QString excerptOf(const QString &text, qint32 begin, qint32 end)
{
    constexpr qint32 longest = 200;
    constexpr qint32 head = 140;
    constexpr qint32 tail = 50;
    QString raw;
    if (end - begin <= longest) {
        raw = text.mid(begin, end - begin);
    } else {
        qint32 headEnd = begin + head;
        if (text.at(headEnd - 1).isHighSurrogate())
            --headEnd;
        qint32 tailBegin = end - tail;
        if (text.at(tailBegin).isLowSurrogate())
            ++tailBegin;
        raw = text.mid(begin, headEnd - begin) + QChar(0x1) + text.mid(tailBegin, end - tailBegin);
    }
    QString out;
    out.reserve(raw.size() + 2);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\r' && i + 1 < raw.size() && raw.at(i + 1) == u'\n') {
            out += u'¶';
            ++i;
        } else if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029)) {
            out += u'¶';
        } else if (c == QChar(0x1)) {
            out += u" … "_s;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The comparison under way: the codes of both projects paired, and per text the segments of
// each code sorted into spans.
class Comparison
{
public:
    Comparison(AnalysisRun &first, AnalysisRun &second, const AgreementOptions &options,
               AgreementResult &result)
        : m_first(first), m_second(second), m_options(options), m_r(result)
    {}

    void pairCodes();
    void pairTexts();
    void compareTexts();
    void finish();

private:
    struct FirstText
    {
        Node *node = nullptr;
        bool chosen = false;
        int second = -1;   // the paired text of the second project
        QString text;      // its catalog text, once read
        bool read = false; // text holds it
        QString leftOut;   // why it was not compared
    };
    struct SecondText
    {
        Node *node = nullptr;
        bool taken = false; // paired with a text of the first project (chosen or not)
        bool named = false; // named as the differing text of the same name
        QString text;
        QString error;
        bool read = false;
    };

    bool readFirst(FirstText &t);
    bool readSecond(SecondText &t);
    // Pairs each text of the first project in indexes that has no partner yet with an unpaired
    // text of the second project of the same catalog text: by hash first, then by the text
    // itself, one of the same file name before another.
    void pairByText(const std::vector<int> &indexes);
    // Reads the segments of the codes compared from a catalog into spans[code], clipped to the
    // text; returns how many reached past its end.
    int collect(const Catalog &catalog, const QHash<const Node *, int> &codeOf, qint32 length,
                std::vector<std::vector<Span>> &spans);
    void compareCode(int code, int text, const QString &content);
    void segmentAgreement(const std::vector<Span> &segments, const std::vector<Span> &other,
                          qint64 *count, qint64 *agreed) const;

    AnalysisRun &m_first;
    AnalysisRun &m_second;
    const AgreementOptions &m_options;
    AgreementResult &m_r;

    QHash<const Node *, int> m_firstCode;  // node -> index into m_r.codes
    QHash<const Node *, int> m_secondCode; // the same for the second project's nodes

    std::vector<FirstText> m_firstTexts;
    std::vector<SecondText> m_secondTexts;

    // Per text: each code's segments of each coder, and which codes have any.
    std::vector<std::vector<Span>> m_spansA;
    std::vector<std::vector<Span>> m_spansB;
    std::vector<int> m_touched;
    std::vector<char> m_isTouched;
    std::vector<Span> m_mergedA;
    std::vector<Span> m_mergedB;
    std::vector<std::pair<qint32, int>> m_events;

    std::vector<QByteArray> m_labelsA; // with a label file only
    std::vector<QByteArray> m_labelsB;
};

void Comparison::pairCodes()
{
    const NodeTree &firstTree = m_first.session.tree;
    const std::vector<TreeCode> firstCodes = codesOf(firstTree);
    const std::vector<TreeCode> secondCodes = codesOf(m_second.session.tree);
    const Node *scope = m_options.below;
    if (scope == firstTree.topNode())
        scope = nullptr;
    const QStringList prefix = scope ? pathOf(scope) : QStringList();
    if (scope)
        m_r.scope = prefix.join(u'/');
    const auto inScope = [&](const TreeCode &c) {
        return !scope || c.node == scope || c.node->isBelow(scope);
    };

    // How often each path occurs on each side: a path of two codes names neither.
    QHash<QString, int> firstCount;
    QHash<QString, int> secondCount;
    QHash<QString, const Node *> secondNode;
    for (const TreeCode &c : firstCodes) {
        if (inScope(c))
            ++firstCount[pathKey(c.path)];
    }
    for (const TreeCode &c : secondCodes) {
        if (startsWith(c.path, prefix)) {
            const QString key = pathKey(c.path);
            ++secondCount[key];
            secondNode.insert(key, c.node);
        }
    }

    QStringList unclear;
    const auto noteUnclear = [&](const QString &key, const QStringList &path) {
        if (unclear.contains(key))
            return;
        unclear << key;
        const int a = firstCount.value(key);
        const int b = secondCount.value(key);
        QString why;
        if (a > 1)
            why = u"%1 codes of the first project have this path"_s.arg(a);
        if (b > 1)
            why += (why.isEmpty() ? QString() : u", "_s) +
                   u"%1 codes of the second project have this path"_s.arg(b);
        m_r.unclearCodes << path.join(u'/') + u": "_s + why +
                                u"; left out (give them names of their own to compare them)"_s;
    };

    for (const TreeCode &c : firstCodes) {
        if (!inScope(c))
            continue;
        const QString key = pathKey(c.path);
        if (firstCount.value(key) > 1 || secondCount.value(key) > 1) {
            noteUnclear(key, c.path);
            continue;
        }
        if (!secondCount.contains(key)) {
            m_r.firstOnlyCodes << c.path.join(u'/');
            continue;
        }
        // Passive codes are left out as every analysis leaves them out.
        if (Segment::isDisregarded(c.node))
            continue;
        m_firstCode.insert(c.node, int(m_r.codes.size()));
        m_secondCode.insert(secondNode.value(key), int(m_r.codes.size()));
        CodeAgreement code;
        code.path = c.path;
        m_r.codes.push_back(std::move(code));
    }
    for (const TreeCode &c : secondCodes) {
        if (!startsWith(c.path, prefix))
            continue;
        const QString key = pathKey(c.path);
        if (firstCount.value(key) > 1 || secondCount.value(key) > 1)
            noteUnclear(key, c.path);
        else if (!firstCount.contains(key))
            m_r.secondOnlyCodes << c.path.join(u'/');
    }
}

bool Comparison::readFirst(FirstText &t)
{
    if (t.read)
        return true;
    QString error;
    if (!LoadedText::catalogTextOf(t.node->name(), &t.text, &error)) {
        t.leftOut = error;
        return false;
    }
    t.read = true;
    return true;
}

bool Comparison::readSecond(SecondText &t)
{
    if (t.read)
        return true;
    if (!t.error.isEmpty())
        return false;
    if (!LoadedText::catalogTextOf(t.node->name(), &t.text, &t.error)) {
        if (t.error.isEmpty())
            t.error = u"it cannot be read"_s;
        return false;
    }
    t.read = true;
    return true;
}

void Comparison::pairByText(const std::vector<int> &indexes)
{
    QMultiHash<size_t, int> byHash;
    for (size_t j = 0; j < m_secondTexts.size(); ++j) {
        SecondText &s = m_secondTexts[j];
        if (!s.taken && readSecond(s))
            byHash.insert(qHash(s.text), int(j));
    }
    for (int i : indexes) {
        FirstText &f = m_firstTexts[size_t(i)];
        if (f.second >= 0 || !readFirst(f))
            continue;
        const QString name = fileNameOf(f.node->name());
        const size_t hash = qHash(f.text);
        int found = -1;
        bool sameName = false;
        for (auto it = byHash.constFind(hash); it != byHash.cend() && it.key() == hash; ++it) {
            const int j = it.value();
            const SecondText &s = m_secondTexts[size_t(j)];
            if (s.taken || s.text != f.text)
                continue;
            const bool named = fileNameOf(s.node->name()) == name;
            // The same file name first, then the earliest in the second project's order.
            if (found < 0 || (named && !sameName) || (named == sameName && j < found)) {
                found = j;
                sameName = named;
            }
        }
        if (found >= 0) {
            f.second = found;
            m_secondTexts[size_t(found)].taken = true;
        }
    }
}

void Comparison::pairTexts()
{
    const QList<Node *> firstNodes = textFileNodes(m_first.session.tree);
    const QList<Node *> secondNodes = textFileNodes(m_second.session.tree);
    QHash<QString, int> secondByPath;
    for (Node *n : secondNodes) {
        SecondText t;
        t.node = n;
        secondByPath.insert(n->name(), int(m_secondTexts.size()));
        m_secondTexts.push_back(std::move(t));
    }
    std::vector<int> chosen;
    std::vector<int> others;
    for (Node *n : firstNodes) {
        FirstText t;
        t.node = n;
        t.chosen = m_options.passiveTexts || !(n->state() & nsPassive);
        (t.chosen ? chosen : others).push_back(int(m_firstTexts.size()));
        if (!t.chosen)
            ++m_r.passiveTextsLeftOut;
        m_firstTexts.push_back(std::move(t));
    }

    // One file is one text: the same path pairs at once and is read only once.
    const auto pairByPath = [&](const std::vector<int> &indexes) {
        bool rest = false;
        for (int i : indexes) {
            FirstText &f = m_firstTexts[size_t(i)];
            const int j = secondByPath.value(f.node->name(), -1);
            if (j >= 0 && !m_secondTexts[size_t(j)].taken) {
                f.second = j;
                m_secondTexts[size_t(j)].taken = true;
            } else {
                rest = true;
            }
        }
        return rest;
    };
    if (pairByPath(chosen))
        pairByText(chosen);
    // The second project's texts that the selection left out are no texts of its own.
    const auto unpaired = [&] {
        return std::any_of(m_secondTexts.begin(), m_secondTexts.end(),
                           [](const SecondText &s) { return !s.taken; });
    };
    if (unpaired() && pairByPath(others) && unpaired())
        pairByText(others);

    for (FirstText &f : m_firstTexts) {
        if (!f.chosen || f.second >= 0 || !f.leftOut.isEmpty())
            continue;
        // A text of the same file name that differs is what users look for first.
        const QString name = fileNameOf(f.node->name());
        for (SecondText &s : m_secondTexts) {
            if (fileNameOf(s.node->name()) != name)
                continue;
            s.named = true;
            if (!readSecond(s)) {
                f.leftOut =
                    u"the second project's text of the same name cannot be read: "_s + s.error;
            } else {
                qsizetype at = 0;
                while (at < f.text.size() && at < s.text.size() && f.text[at] == s.text[at])
                    ++at;
                f.leftOut = u"its text differs from the second project's %1 from position %2 on"_s
                                .arg(s.node->name())
                                .arg(at);
            }
            break;
        }
        if (f.leftOut.isEmpty())
            f.leftOut = u"the second project has no text with the same text"_s;
    }
}

int Comparison::collect(const Catalog &catalog, const QHash<const Node *, int> &codeOf,
                        qint32 length, std::vector<std::vector<Span>> &spans)
{
    int pastEnd = 0;
    for (const Segment *s = catalog.mainSegment()->nextByBegin(); s; s = s->nextByBegin()) {
        const auto it = codeOf.constFind(s->node());
        if (it == codeOf.cend())
            continue;
        if (s->end() > length)
            ++pastEnd;
        const qint32 begin = std::max<qint32>(0, s->begin());
        const qint32 end = std::min(length, s->end());
        if (end <= begin)
            continue; // covers no character of the text
        const int code = it.value();
        if (!m_isTouched[size_t(code)]) {
            m_isTouched[size_t(code)] = 1;
            m_touched.push_back(code);
        }
        spans[size_t(code)].push_back({begin, end});
    }
    return pastEnd;
}

void Comparison::segmentAgreement(const std::vector<Span> &segments, const std::vector<Span> &other,
                                  qint64 *count, qint64 *agreed) const
{
    for (const Span &s : segments) {
        ++*count;
        // covered / length >= threshold / 100, without dividing.
        if (double(coveredLength(s, other)) * 100.0 >=
            m_options.threshold * double(s.end - s.begin))
            ++*agreed;
    }
}

void Comparison::compareCode(int code, int text, const QString &content)
{
    const std::vector<Span> &a = m_spansA[size_t(code)];
    const std::vector<Span> &b = m_spansB[size_t(code)];
    mergeSpans(a, m_mergedA);
    mergeSpans(b, m_mergedB);
    CodeAgreement &c = m_r.codes[size_t(code)];

    // The spans' ends as events in position order: +1/-1 for the first coder, +2/-2 for the
    // second; between two positions with events the cell stays the same.
    m_events.clear();
    for (const Span &s : m_mergedA) {
        m_events.emplace_back(s.begin, 1);
        m_events.emplace_back(s.end, -1);
    }
    for (const Span &s : m_mergedB) {
        m_events.emplace_back(s.begin, 2);
        m_events.emplace_back(s.end, -2);
    }
    std::sort(m_events.begin(), m_events.end());
    int cell = 0; // 1: the first coder's, 2: the second's, 3: both
    qint32 from = 0;
    for (size_t e = 0; e < m_events.size();) {
        const qint32 at = m_events[e].first;
        if (at > from && cell != 0) {
            if (cell == 3) {
                c.counts.both += at - from;
            } else {
                (cell == 1 ? c.counts.firstOnly : c.counts.secondOnly) += at - from;
                c.stretches.push_back({text, from, at, cell == 1, excerptOf(content, from, at)});
            }
        }
        for (; e < m_events.size() && m_events[e].first == at; ++e)
            cell += m_events[e].second;
        from = at;
    }

    segmentAgreement(a, m_mergedB, &c.counts.firstSegments, &c.counts.firstAgreed);
    segmentAgreement(b, m_mergedA, &c.counts.secondSegments, &c.counts.secondAgreed);

    if (!m_labelsA.empty()) {
        const qsizetype start = m_labelsA[size_t(code)].size() - content.size();
        for (const Span &s : m_mergedA)
            std::fill_n(m_labelsA[size_t(code)].data() + start + s.begin, s.end - s.begin, '1');
        for (const Span &s : m_mergedB)
            std::fill_n(m_labelsB[size_t(code)].data() + start + s.begin, s.end - s.begin, '1');
    }
}

void Comparison::compareTexts()
{
    const size_t codes = m_r.codes.size();
    m_spansA.assign(codes, {});
    m_spansB.assign(codes, {});
    m_isTouched.assign(codes, 0);
    if (!m_options.labelFile.isEmpty()) {
        m_labelsA.assign(codes, QByteArray());
        m_labelsB.assign(codes, QByteArray());
    }
    for (FirstText &f : m_firstTexts) {
        if (!f.chosen || f.second < 0)
            continue;
        SecondText &s = m_secondTexts[size_t(f.second)];
        if (!readFirst(f))
            continue;
        QString error;
        QStringList warnings;
        const std::unique_ptr<Catalog> catA = m_first.openCatalog(f.node, &error, &warnings);
        std::unique_ptr<Catalog> catB;
        if (catA)
            catB = m_second.openCatalog(s.node, &error, &warnings);
        m_r.warnings << warnings;
        if (!catB) {
            f.leftOut = u"its catalog cannot be read: "_s + error;
            f.text.clear();
            continue;
        }
        const int text = int(m_r.texts.size());
        const qint32 length = qint32(f.text.size());
        m_r.texts.push_back({f.node->name(), s.node->name(), length});
        m_r.characters += length;

        m_touched.clear();
        const int pastA = collect(*catA, m_firstCode, length, m_spansA);
        const int pastB = collect(*catB, m_secondCode, length, m_spansB);
        for (const auto &[past, cat] :
             {std::pair{pastA, catA.get()}, std::pair{pastB, catB.get()}}) {
            if (past > 0)
                m_r.warnings << u"Catalog %1: %2 coding(s) reach past the end of the text (%3 "
                                u"characters); only the part within the text is compared."_s
                                    .arg(cat->fileName())
                                    .arg(past)
                                    .arg(length);
        }
        if (!m_labelsA.empty()) {
            for (size_t c = 0; c < codes; ++c) {
                m_labelsA[c].append(length, '0');
                m_labelsB[c].append(length, '0');
            }
        }
        // In code order, so that each code's stretches follow the texts' order.
        std::sort(m_touched.begin(), m_touched.end());
        for (int code : m_touched) {
            compareCode(code, text, f.text);
            m_spansA[size_t(code)].clear();
            m_spansB[size_t(code)].clear();
            m_isTouched[size_t(code)] = 0;
        }
        f.text.clear();
        f.read = false;
    }
    m_first.setStatus(QString());
    m_second.setStatus(QString());
}

void Comparison::finish()
{
    for (CodeAgreement &c : m_r.codes) {
        c.counts.neither =
            m_r.characters - c.counts.both - c.counts.firstOnly - c.counts.secondOnly;
        m_r.total += c.counts;
    }
    for (const FirstText &f : m_firstTexts) {
        if (f.chosen && !f.leftOut.isEmpty())
            m_r.textsLeftOut << f.node->name() + u": "_s + f.leftOut;
    }
    for (const SecondText &s : m_secondTexts) {
        if (s.taken || s.named)
            continue;
        m_r.textsLeftOut << s.node->name() + u" (second project): "_s +
                                (s.error.isEmpty() ? u"the first project has no text with the "
                                                     u"same text"_s
                                                   : u"it cannot be read: "_s + s.error);
    }
    if (m_labelsA.empty())
        return;
    QByteArray out;
    for (size_t c = 0; c < m_r.codes.size(); ++c)
        out += m_r.codes[c].name().toUtf8() + '\t' + m_labelsA[c] + '\t' + m_labelsB[c] + '\n';
    QString error;
    if (!writeFileAtomically(m_options.labelFile, out, &error))
        m_r.warnings << error;
}

} // namespace

AgreementResult compareCoders(AnalysisRun &first, AnalysisRun &second,
                              const AgreementOptions &options)
{
    AgreementResult r;
    r.firstFolder = QDir::cleanPath(QFileInfo(first.session.projectFolder).absoluteFilePath());
    r.secondFolder = QDir::cleanPath(QFileInfo(second.session.projectFolder).absoluteFilePath());
    r.threshold = options.threshold;
    r.passiveTexts = options.passiveTexts;
    if (sameProjectFolder(r.firstFolder, r.secondFolder)) {
        r.error = sameProjectText();
        r.caption = u"Error"_s;
        return r;
    }
    if (!first.session.tree.filesNode() || !second.session.tree.filesNode()) {
        r.error = u"A project without a files node has no texts to compare."_s;
        r.caption = u"Error"_s;
        return r;
    }
    Comparison c(first, second, options, r);
    c.pairCodes();
    c.pairTexts();
    c.compareTexts();
    c.finish();
    return r;
}

#pragma once

#include <QString>
#include <QtGlobal>

// A generated project for the benchmarks: N interview texts (Rich Text and plain, 5 to 50 KB,
// paragraphs in English, German, French, Spanish, Danish, Greek and Russian), a code tree of M
// nodes in three or four levels, a catalog of S segments per text (nested and overlapping),
// the files table with four variables, and memos on some segments. Written with the program's
// own writers (project creation, node file, catalogs, the files table, the Rich Text writer),
// so that the folder opens in morla and in morla-cli. The same seed gives the same bytes.
//
// Needs a QGuiApplication (the memos are written from text documents).
struct CorpusSpec
{
    int texts = 100;          // N
    int codes = 200;          // M
    int segmentsPerText = 50; // S
    int memoEveryNth = 10;    // a memo on every n-th segment (0: none)
    quint32 seed = 1;
};

struct Corpus
{
    QString projectFolder; // <parent>/Corpus.mpf
    QString textFolder;    // <parent>/texts
    qint64 textBytes = 0;  // the texts' sizes together
    qint64 segments = 0;   // coded segments, main segments not counted
    int memos = 0;
    // Nodes for the benchmarks: a chain of three (first overlap second plus third; the first
    // two are level-1 codes with their branches), and two codes for the coincidence.
    qint32 chain[3] = {0, 0, 0};
    qint32 coincidence[2] = {0, 0};
};

class NodeTree;
struct RetrievalQuery;

// The corpus's chain as a text retrieval over tree: first overlap second plus third.
RetrievalQuery corpusQuery(const NodeTree &tree, const Corpus &corpus);

// Writes the project into parentFolder (which must exist and hold neither "Corpus.mpf" nor
// "texts"). False, with *error set, when something could not be written.
bool writeCorpus(const QString &parentFolder, const CorpusSpec &spec, Corpus *corpus,
                 QString *error);

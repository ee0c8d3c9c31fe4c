// Writes a generated project for the benchmarks (see corpus.h) and prints what the benchmark
// scripts need as NAME=VALUE lines: the project folder, the chain's and the coincidence's nodes.
//
//   make-corpus PARENT-FOLDER [--texts N] [--codes M] [--segments S] [--seed X]
#include "corpus.h"

#include "core/platform/memorytuning.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    // As the programs themselves run.
    keepFreedMemoryForReuse();
    // The memos are written from text documents: Qt's GUI classes, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    CorpusSpec spec;
    QString parent;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        auto number = [&](int *out) {
            bool ok = false;
            if (i + 1 < args.size())
                *out = args.at(++i).toInt(&ok);
            return ok;
        };
        int seed = 0;
        bool ok = true;
        if (a == u"--texts"_s)
            ok = number(&spec.texts);
        else if (a == u"--codes"_s)
            ok = number(&spec.codes);
        else if (a == u"--segments"_s)
            ok = number(&spec.segmentsPerText);
        else if (a == u"--seed"_s) {
            ok = number(&seed);
            spec.seed = quint32(seed);
        } else if (parent.isEmpty() && !a.startsWith(u'-'))
            parent = a;
        else
            ok = false;
        if (!ok) {
            fprintf(stderr, "usage: make-corpus PARENT-FOLDER [--texts N] [--codes M] "
                            "[--segments S] [--seed X]\n");
            return 2;
        }
    }
    if (parent.isEmpty()) {
        fprintf(stderr, "make-corpus: no parent folder given\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    Corpus corpus;
    QString error;
    if (!writeCorpus(parent, spec, &corpus, &error)) {
        fprintf(stderr, "make-corpus: %s\n", qPrintable(error));
        return 1;
    }
    printf("PROJECT=%s\nTEXTS=%d\nTEXT_BYTES=%lld\nSEGMENTS=%lld\nMEMOS=%d\n"
           "CHAIN=\"%d overlap %d plus %d\"\nCOINCIDENCE=\"%d %d\"\nSECONDS=%.1f\n",
           qPrintable(corpus.projectFolder), spec.texts, corpus.textBytes, corpus.segments,
           corpus.memos, corpus.chain[0], corpus.chain[1], corpus.chain[2], corpus.coincidence[0],
           corpus.coincidence[1], double(timer.elapsed()) / 1000.0);
    return 0;
}

#include "ui/charts/chartcommands.h"

#include "core/catalog/catalog.h"
#include "core/text/loadedtext.h"
#include "ui/charts/codefrequencieswindow.h"
#include "ui/charts/codelinewindow.h"
#include "ui/charts/relationmatrixwindow.h"
#include "ui/coding/codingtextpane.h"
#include "ui/coding/codingwindow.h"
#include "ui/shell/workbench.h"

#include <QPointer>

namespace {

// Opens text in the coding window with the span selected and in view. A coding window holding
// another text closes first, which stores its codings; when it stays open (its codings could
// not be stored and the user keeps them), nothing else happens.
void showInCoding(CodingWindow *coding, Node *text, qint32 begin, qint32 count)
{
    if (coding->isCodingOpen() && coding->catalog()->fileNode() != text) {
        coding->close();
        if (coding->isCodingOpen())
            return;
    }
    if (!coding->openText(text))
        return;
    coding->finishLayout();
    coding->selectSpan(begin, count);
    CodingTextPane *pane = coding->textPane();
    pane->scrollToLine(pane->lineOf(coding->loadedText()->toDocument(begin)));
    coding->toFrontIfOpen();
}

// A window made at its first use.
template <typename Window> class Lazy
{
public:
    template <typename Make> Window *get(Make make)
    {
        if (!m_window)
            m_window = make();
        return m_window;
    }

private:
    QPointer<Window> m_window;
};

} // namespace

void installChartCommands(Workbench &w, CodingWindow *coding)
{
    auto matrix = std::make_shared<Lazy<RelationMatrixWindow>>();
    w.setCommand(ActionId::CodeRelations, [&w, matrix] {
        matrix->get([&w] { return new RelationMatrixWindow(w); })->openAt(w.selectedNode());
    });
    auto frequencies = std::make_shared<Lazy<CodeFrequenciesWindow>>();
    w.setCommand(ActionId::CodeFrequencies, [&w, frequencies] {
        frequencies->get([&w] { return new CodeFrequenciesWindow(w); })->openAt(w.selectedNode());
    });
    auto line = std::make_shared<Lazy<CodeLineWindow>>();
    QPointer<CodingWindow> codingWindow(coding);
    w.setCommand(ActionId::CodeLine, [&w, line, codingWindow] {
        line->get([&w, codingWindow] {
                return new CodeLineWindow(w,
                                          [codingWindow](Node *text, qint32 begin, qint32 count) {
                                              if (codingWindow)
                                                  showInCoding(codingWindow, text, begin, count);
                                          });
            })
            ->openAt(w.selectedNode());
    });
}

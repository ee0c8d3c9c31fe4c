#include "ui/shell/installcommands.h"

#include "ui/analysis/analysiscommands.h"
#include "ui/charts/chartcommands.h"
#include "ui/coding/codingwindow.h"
#include "ui/coding/prestructuredwindow.h"
#include "ui/editor/editorwindow.h"
#include "ui/exchange/exchangecommands.h"
#include "ui/project/cleanupcommands.h"
#include "ui/project/projectcommands.h"
#include "ui/retrieval/retrievalcommands.h"
#include "ui/shell/upgradecommand.h"
#include "ui/shell/workbench.h"
#include "ui/tree/nodememo.h"
#include "ui/tree/treecommands.h"
#include "ui/variables/variablecommands.h"

void installCommands(Workbench &w)
{
    // One line per subsystem, in the order the program makes its windows.
    installProjectCommands(w);
    installTreeCommands(w);
    installEditorCommands(w);
    installNodeMemoCommands(w);
    installVariableCommands(w);
    CodingWindow *coding = installCodingCommands(w);
    installCleanupCommands(w);
    installUpgradeCommand(w);
    installPrestructuredCommands(w);
    installRetrievalCommands(w);
    installAnalysisCommands(w);
    installChartCommands(w, coding);
    installExchangeCommands(w);
}

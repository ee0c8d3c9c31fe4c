#include "ui/shell/workbench.h"

Workbench::~Workbench() = default;

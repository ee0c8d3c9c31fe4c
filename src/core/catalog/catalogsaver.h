#pragma once

#include "core/platform/delayedwriter.h"

class Catalog;

// Keeps a catalog file close behind the catalog in memory, as a DelayedWriter does for any file:
// a crash or a kill loses at most the last moment of coding. The first write of a catalog goes
// through the catalog's own writer, which refuses a catalog that was not read whole.
class CatalogSaver final : public DelayedWriter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogSaver)

public:
    explicit CatalogSaver(QObject *parent = nullptr);
    ~CatalogSaver() override;

    // The catalog to keep written (null: none). The one before is settled first.
    void setCatalog(Catalog *catalog);
};

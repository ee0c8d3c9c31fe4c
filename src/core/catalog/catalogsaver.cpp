#include "core/catalog/catalogsaver.h"

#include "core/catalog/catalog.h"

CatalogSaver::CatalogSaver(QObject *parent) : DelayedWriter(parent) {}

CatalogSaver::~CatalogSaver() = default;

void CatalogSaver::setCatalog(Catalog *catalog)
{
    if (!catalog) {
        setDocument(nullptr);
        return;
    }
    setDocument(
        [catalog] {
            Snapshot s;
            s.bytes = catalog->catalogBytes();
            s.path = catalog->fileName();
            return s;
        },
        [catalog](QString *error) { return catalog->writeCatalog(error) >= 0; });
}

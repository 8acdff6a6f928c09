#pragma once
// The prefab loader's readers of the catalog's component types: the genre
// template, the thumbnail carrier, the built-in default table, the asset
// catalog and the music theme.

namespace Cartoons {

// Registers every catalog component type with the prefab loader (idempotent).
void RegisterCatalogComponents();

}  // namespace Cartoons

#pragma once

namespace ModelGen
{
struct ModelSource;

// The model loaded from the files WriteModelFiles wrote, as the game loads them, saved as the
// binary archive the source names in its files folder (a "bin" folder); the "index.xml" of the
// folder above lists each of its keys under that archive. Works in the data folder with a
// display made; false with a report when the model does not load or a file cannot be written.
bool WriteModelArchive(const ModelSource& source);
} // namespace ModelGen

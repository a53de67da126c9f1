#pragma once

#include <string>

namespace MDL
{

class Geometry;

// A body file's geometry when the path ends in ".mdb" (exactly that case), else null.
Geometry* LoadBody(const std::string& file, const std::string& key);
// A new geometry read from the body file; null when it cannot be read.
Geometry* LoadGeometry(const std::string& key, const std::string& file);
// Reads the body file's bone names, header (bounds, skeleton), meshes (sub-geometries "SG0",
// "SG1", ... after those the geometry holds, with their skins) and bone hierarchy into the
// geometry, whose key then becomes key; every other item's key starts with key. False, with
// what was read so far left in the geometry, when the file cannot be opened or does not begin
// with its version; false with a report for a bad body: a count, index or size its chunk or
// table cannot hold, more than 256 bones, a skin influence naming no bone of the skeleton, or
// indices and draw calls outside their mesh.
bool ReadGeometryFile(Geometry& geometry, const std::string& key, const std::string& file);

} // namespace MDL

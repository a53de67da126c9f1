/*
 * Builds, with the model library, a binary archive holding one model and its geometry, plus an
 * index that maps both keys to that archive, so that effects naming a model can load it from a
 * test folder. The archive and index paths follow the layout the function's comment gives.
 */
#pragma once

#include "core/SYS/Symbol.h"
#include "math/CLN/Sphere.h"
#include "model/DataArchive.h"
#include "model/Geometry.h"
#include "model/ModelDef.h"

#include <boost/filesystem.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace EffectTest
{
// A model of that name in "<folder>/bin/<name>.bin", listed in "<folder>/index.xml"; its
// geometry's bounding volume is a sphere of radius 3 about (0, 1, 0).
inline void WriteEffectModel(const std::string& folder, const std::string& name)
{
    boost::filesystem::create_directories(folder + "/bin");
    auto* geometry = new MDL::Geometry;
    geometry->Key = SYS::Symbol(name + "/Geometry");
    geometry->BV = new CLN::Sphere(SPM::V3d(0.0f, 1.0f, 0.0f), 3.0f);
    auto* model = new MDL::ModelDef;
    model->Key = SYS::Symbol(name);
    // The model reaches its geometry under the key "main".
    model->Geometry = {{SYS::Symbol("main"), geometry}};
    MDL::DataArchive archive;
    archive.Insert(geometry);
    archive.Insert(model);
    ASSERT_TRUE(archive.Save(folder + "/bin/" + name + ".bin", MDL::DataArchive::Form::Binary));
    // Both keys are listed, the model's and "<name>/Geometry", each pointing to the archive by its
    // file name relative to the bin folder.
    std::ofstream(folder + "/index.xml") << "<?xml version=\"1.0\"?>\n<assets><entry><key>" << name << "</key><archive>"
                                         << name << ".bin</archive></entry><entry><key>" << name
                                         << "/Geometry</key><archive>" << name << ".bin</archive></entry></assets>";
}
} // namespace EffectTest

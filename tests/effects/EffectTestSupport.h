/*
 * A gtest fixture that gives each test its own effect folder inside the working directory, the
 * effect-definition and effect handlers set up over that folder, a fixed random seed and a capture
 * of error and warning lines. SetUp builds the folder and the singletons before it starts the
 * capture. TearDown drops the capture first, shuts the effect handler down, releases both
 * singletons until none is left and deletes the folder. Tests put effect text on disk with Write
 * or WriteEffect, read one back with Load, and search or print the captured lines with Logged and
 * Lines.
 */
#pragma once

#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/File.h"
#include "core/SYS/Random.h"
#include "core/SYS/Report.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectDefinitionHandler.h"
#include "effects/EffectHandler.h"
#include "support/LogCapture.h"

#include <boost/filesystem.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace EffectTest
{
namespace fs = boost::filesystem;

// An effect folder inside the data folder (the working directory), the two effect
// handlers, a seeded generator and the error and warning lines of the test.
class EffectFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        SYS::InitializeFileSystem();
        SYS::SeedRandom(1234);
        // The process id in the name keeps two test processes that share a working directory from
        // writing into the same folder.
        root = "effect-test-" + std::to_string(::getpid());
        fs::create_directories(root + "/Src");
        VFX::Initialize();
        // Init runs before AddEffectsDirectory so that the folder is added to a handler that is
        // already set up.
        handler().Init(0);
        handler().AddEffectsDirectory(root);
        VFX_EffectHandler::Initialize(16);
        log = std::make_unique<ZephTest::LogCapture>(SYS::Error | SYS::Warning);
    }

    void TearDown() override
    {
        log.reset();
        VFX_EffectHandler::Shutdown(VFX_EffectHandler::InstancePointer());
        // Release is called until InstancePointer gives null, so a singleton acquired more than
        // once is fully gone before the next test builds a new one.
        while (VFX::EffectDefinitionHandler::InstancePointer())
            SYS::Singleton<VFX::EffectDefinitionHandler>::Release();
        while (VFX_EffectHandler::InstancePointer())
            VFX_EffectHandler::Release();
        fs::remove_all(root);
    }

    static VFX::EffectDefinitionHandler& handler() { return *VFX::EffectDefinitionHandler::InstancePointer(); }

    // Writes a file under the effect folder and gives its path.
    std::string Write(const std::string& relative, const std::string& text)
    {
        const std::string path = root + "/" + relative;
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream is destroyed at the end of this statement, which closes the file,
        // so the text is on disk before anything reads it.
        std::ofstream(path) << text;
        return path;
    }
    std::string WriteEffect(const std::string& name, const std::string& text)
    {
        return Write("Src/" + name + ".vfa", text);
    }

    // A definition loaded straight from text, owned by the test.
    std::unique_ptr<VFX_EffectDefinition> Load(const std::string& text)
    {
        // Every Load writes to the same "Loaded" file, so each call replaces the text of the one
        // before.
        WriteEffect("Loaded", text);
        auto definition = std::make_unique<VFX_EffectDefinition>();
        // EXPECT rather than ASSERT, so a failed load still returns the definition and the
        // captured lines are printed with the failure.
        EXPECT_TRUE(definition->Load("Loaded")) << Lines();
        return definition;
    }

    bool Logged(const std::string& text) const
    {
        // Matches any part of a line, so a test can look for a fragment of a longer report.
        for (const std::string& line : log->lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string Lines() const
    {
        std::string all;
        for (const std::string& line : log->lines)
            all += line + "\n";
        return all;
    }

    std::string root;
    std::unique_ptr<ZephTest::LogCapture> log;
};
} // namespace EffectTest

// rackweave-panels list | dump CODE | render OUTDIR [CODE...]
// A CODE builds the first instance of it the parameter table has ("<CODE>_1"
// mostly); "<CODE>_<n>" builds instance n.
#include "EquipmentPanels.h"
#include "ReverbPanels.h"
#include "PanelFactory.h"
#include "PanelInspector.h"

#include <cstdlib>
#include <iostream>

namespace
{
// Status 2 marks a wrong command line, apart from 1 for a panel or file that failed.
int usage()
{
    std::cerr << "usage: rackweave-panels list | dump CODE | render OUTDIR [CODE...]\n";
    return 2;
}

// The tool reads pictures from the generated pack unless told otherwise, and
// keeps its session's files out of the user's own folders.
void pointDataFolders (juce::TemporaryFile& userData)
{
    // A value already in the environment wins. This has to run before the processor is built, so
    // that the session finds the folders set.
    if (std::getenv ("RACKWEAVE_SHARED_DATA") == nullptr)
        setenv ("RACKWEAVE_SHARED_DATA", RKW_PACK_SHARED_DATA, 1);
    if (std::getenv ("RACKWEAVE_USER_DATA") == nullptr)
    {
        // TemporaryFile only picks an unused path, so the folder has to be created at it.
        userData.getFile().createDirectory();
        setenv ("RACKWEAVE_USER_DATA", userData.getFile().getFullPathName().toRawUTF8(), 1);
    }
}

int run (const juce::StringArray& args)
{
    if (args.isEmpty())
        return usage();

    // Local to this function, so the processor is gone before main shuts JUCE down and deletes the
    // data folder.
    PanelInspector inspector;
    const auto& command = args[0];
    if (command == "list" && args.size() == 1)
    {
        for (auto& line : inspector.list())
            std::cout << line << "\n";
        return 0;
    }
    if (command == "dump" && args.size() == 2)
    {
        auto panel = inspector.build (args[1]);
        if (panel == nullptr)
        {
            std::cerr << "rackweave-panels: no panel for " << args[1] << "\n";
            return 1;
        }
        std::cout << juce::JSON::toString (PanelInspector::describe (args[1], *panel)) << "\n";
        return 0;
    }
    if (command == "render" && args.size() >= 2)
    {
        // A relative OUTDIR is taken from the working directory; an absolute one is used as given.
        const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        if (! out.createDirectory())
        {
            std::cerr << "rackweave-panels: cannot create " << out.getFullPathName() << "\n";
            return 1;
        }
        juce::StringArray codes;
        for (int i = 2; i < args.size(); ++i)
            codes.add (args[i]);
        if (codes.isEmpty())
            for (auto* code : PanelFactory::modelCodes())
                codes.add (code);

        int failures = 0;
        for (auto& code : codes)
        {
            auto panel = inspector.build (code);
            if (panel == nullptr)
            {
                // More than two arguments means the codes were named, so a missing panel is a
                // failure. When all models are drawn, those without a panel are skipped silently.
                if (args.size() > 2)
                {
                    std::cerr << "rackweave-panels: no panel for " << code << "\n";
                    ++failures;
                }
                continue;
            }
            const auto file = out.getChildFile (code + ".png");
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat png;
            // The stream opens an existing file at its end. Without going back to 0 and
            // truncating, a second run would append the new picture after the old one.
            if (! stream.openedOk() || ! (stream.setPosition (0) && stream.truncate().wasOk())
                || ! png.writeImageToStream (PanelInspector::render (*panel), stream))
            {
                std::cerr << "rackweave-panels: cannot write " << file.getFullPathName() << "\n";
                ++failures;
                // One failed file does not stop the rest; it only turns the final status into 1.
                continue;
            }
            std::cout << file.getFullPathName() << "\n";
        }
        return failures == 0 ? 0 : 1;
    }
    return usage();
}
}

int main (int argc, char* argv[])
{
    // Declared outside the block below so that the path outlives everything that may write there.
    juce::TemporaryFile userData;
    pointDataFolders (userData);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        // Both installs come before run, which is where the factory is first asked for panels.
        EquipmentPanels::install();
        ReverbPanels::install();
        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (argv[i]);
        status = run (args);
    }
    // Runs after JUCE has shut down at the end of the block. The temporary file's own destructor
    // does not empty a folder, so its contents are removed here.
    userData.getFile().deleteRecursively();
    return status;
}

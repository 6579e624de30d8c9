/*
 * These tests follow a picture from manifest text to the panel. ManifestReader turns rows into
 * PictureRow values or problems, PictureRenderer stacks a row's frames downwards in one image, and
 * FrameCode reads a frame's index back from the pixel at that frame's top left. One test runs the
 * generator as a child process on a bad manifest, and another opens the pack that the build wrote,
 * so that pack must exist first. The last tests cover how PanelImages refuses paths and cuts
 * strips into frames.
 */
#include "FrameCode.h"
#include "ManifestReader.h"
#include "PanelImages.h"
#include "PanelTestSupport.h"
#include "PictureRenderer.h"

#include <gtest/gtest.h>

using rkw::imagepack::FrameCode;
using rkw::imagepack::ManifestReader;
using rkw::imagepack::PictureRenderer;
using rkw::imagepack::PictureRow;

TEST (ImagePackManifest, RejectsRowsThatAreMalformedOrLeaveThePack)
{
    struct Case { const char* row; const char* problem; };
    // Each row breaks one rule, because the loop expects exactly one problem per row. The row with
    // 4000 frames has a harmless frame size, but stacked it would be 400,000 pixels high, so it is
    // reported under size and not under frame count.
    const Case cases[] = {
        { "Images/Equipment/X/a.png knob 90", "expected path" },
        { "../escape.png knob 2 10x10", "stay inside" },
        { "/abs/a.png knob 2 10x10", "stay inside" },
        { "Images//a.png knob 2 10x10", "stay inside" },
        { "Images/./a.png knob 2 10x10", "stay inside" },
        { "Images/a.png wobble 2 10x10", "unknown kind" },
        { "Images/a.png knob 0 10x10", "frame count" },
        { "Images/a.png knob -3 10x10", "frame count" },
        { "Images/a.png knob 2 10", "size" },
        { "Images/a.png knob 2 0x10", "size" },
        { "Images/a.png knob 4000 10x100", "size" },
        { "Images/a.png knob 2 10x10 title", "key=value" },
        { "Images/X/knob_90f.png knob 89 10x10", "file name says 90 frames but the row has 89" },
        { "Images/X/lamp_2f_red.png lamp 1 10x10", "file name says 2 frames" },
        { "Images/X/meter_0f.png meter 1 10x10", "file name says 0 frames" },
    };
    for (auto& c : cases)
    {
        // A new vector for each case means the emptiness check below speaks for this row alone.
        std::vector<PictureRow> pics;
        const auto problems = ManifestReader::parse (c.row, "m", pics);
        // This has to be an ASSERT, since the next line reads problems[0].
        ASSERT_EQ (problems.size(), 1) << c.row;
        EXPECT_TRUE (problems[0].contains (c.problem)) << c.row << " -> " << problems[0];
        EXPECT_TRUE (pics.empty()) << c.row;
    }
}

TEST (ImagePackManifest, ReadsRowsWithQuotedOptionsAndOutlines)
{
    std::vector<PictureRow> pics;
    const auto problems = ManifestReader::parse (
        "# comment line\n"
        "\n"
        "Images/Equipment/UA_1176/bg.png background 1 600x200 title=\"UA_1176 front\" outline=1,2,3,4 outline=5,6,7,8"
        " control=\"10,20,30,40,Attack, fast\"  # trailing\n"
        "Images/Equipment/UA_1176/in_90f.png knob 90 64x64\n"
        // Only a whole "_<N>f" part of the file name states a frame count.
        "Images/Equipment/UA_1176_3f/half_2ftall.png knob 5 64x64\n",
        "ua.manifest", pics);
    ASSERT_TRUE (problems.isEmpty()) << problems.joinIntoString ("; ");
    ASSERT_EQ (pics.size(), 3u);
    EXPECT_EQ (pics[0].options["title"], "UA_1176 front");
    // An outline may be given more than once, and the values are kept in the order of the row.
    EXPECT_EQ (pics[0].outlines, juce::StringArray ({ "1,2,3,4", "5,6,7,8" }));
    ASSERT_EQ (pics[0].controls.size(), 1u);
    EXPECT_EQ (pics[0].controls[0].bounds, juce::Rectangle<int> (10, 20, 30, 40));
    EXPECT_EQ (pics[0].controls[0].name, "Attack, fast") << "the name is the rest, commas and all";

    // A strip the panel cuts into another count than its name says, when the row says so.
    std::vector<PictureRow> sheetCounted;
    // Without frames=sheet this row would fail like the 90 against 89 case above; with it, the
    // row's 17 wins over the 90 in the name.
    EXPECT_TRUE (ManifestReader::parse ("Images/X/lights_90f.png meter 17 24x12 frames=sheet", "m", sheetCounted).isEmpty());
    ASSERT_EQ (sheetCounted.size(), 1u);
    EXPECT_EQ (sheetCounted[0].frames, 17);
    // A control needs four numbers and a name, so three numbers are a problem.
    EXPECT_FALSE (ManifestReader::parse ("Images/X/c.png background 1 90x90 control=1,2,3", "m", sheetCounted).isEmpty());
    EXPECT_EQ (pics[1].frames, 90);
    EXPECT_EQ (pics[1].frameWidth, 64);
    EXPECT_EQ (pics[1].source, "ua.manifest:4");
}

TEST (ImagePackRenderer, EveryKindStacksItsFramesAndCodesEachIndex)
{
    for (auto& kind : ManifestReader::knownKinds())
    {
        PictureRow pic;
        pic.path = "Images/Equipment/T/x.png";
        pic.kind = kind;
        pic.frames = 7;
        pic.frameWidth = 30;
        pic.frameHeight = 20;
        // The renderer works from the row alone. With 7 frames of 20 pixels the image is 140 high,
        // and frame 3 starts at y = 60.
        const auto image = PictureRenderer::render (pic);
        ASSERT_EQ (image.getWidth(), 30) << kind;
        ASSERT_EQ (image.getHeight(), 140) << kind;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (FrameCode::decode (image.getPixelAt (0, i * 20).getARGB()), i) << kind << " frame " << i;
        // The pack a user sees carries no marker in any frame's corner.
        const auto plain = PictureRenderer::render (pic, false);
        // Every pixel of the marker's square is tried in each frame, because a single one that
        // still decodes would mean the marker is there.
        for (int i = 0; i < 7; ++i)
            for (int y = 0; y < FrameCode::blockSize; ++y)
                for (int x = 0; x < FrameCode::blockSize; ++x)
                    EXPECT_FALSE (FrameCode::decode (plain.getPixelAt (x, i * 20 + y).getARGB()).has_value())
                        << kind << " frame " << i;
    }
}

// The generator as the build runs it: a row whose frame count contradicts its
// file name stops it with the reason and a failing exit, before anything is written.
TEST (ImagePackTool, StopsTheBuildOnAFrameCountTheFileNameContradicts)
{
    // The destructor removes the folder even when an ASSERT leaves the test early.
    struct Scratch
    {
        // This only picks an unused name; the constructor creates the folder.
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("rkw-imagepack-", "", false);
        Scratch() { dir.createDirectory(); }
        ~Scratch() { dir.deleteRecursively(); }
    } folder;
    const auto root = folder.dir.getChildFile ("pack");
    const auto manifest = folder.dir.getChildFile ("bad.manifest");
    ASSERT_TRUE (manifest.replaceWithText ("Images/X/ok_2f.png lamp 2 10x10\n"
                                           "Images/X/knob_90f.png knob 60 10x10\n"));

    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { RKW_IMAGEPACK_TOOL, "--out", root.getFullPathName(), manifest.getFullPathName() },
                             juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // The output is drained before waiting for the exit, as a child that fills its pipe would
    // block and never finish.
    const auto output = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (60000));
    EXPECT_NE (tool.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("bad.manifest:2: the file name says 90 frames but the row has 60: Images/X/knob_90f.png")) << output;
    EXPECT_FALSE (root.exists()) << "nothing is written from a manifest with a problem";
}

// The pack the build wrote holds every picture of the framework's manifest, at
// its path, with its frames stacked and each frame coded.
TEST (ImagePack, BuildWroteEveryFrameworkPictureFromTheManifest)
{
    std::vector<PictureRow> pics;
    const juce::File manifest (RKW_FRAMEWORK_MANIFEST);
    ASSERT_TRUE (manifest.existsAsFile()) << manifest.getFullPathName();
    ASSERT_TRUE (ManifestReader::parse (manifest.loadFileAsString(), "framework", pics).isEmpty());
    ASSERT_FALSE (pics.empty());

    const auto root = juce::File (rkw::test::packSharedData()).getChildFile ("Application Support/Tallowmere/Rackweave");
    for (auto& pic : pics)
    {
        const auto file = root.getChildFile (pic.path);
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << file.getFullPathName();
        EXPECT_EQ (image.getWidth(), pic.frameWidth) << pic.path;
        EXPECT_EQ (image.getHeight(), pic.frameHeight * pic.frames) << pic.path;
        // Pictures in other formats are checked for size only; PNG is lossless, so a coded pixel
        // comes back exactly as it was written.
        if (! file.hasFileExtension ("png"))
            continue;
        for (int i = 0; i < pic.frames; ++i)
            EXPECT_EQ (FrameCode::decode (image.getPixelAt (0, i * pic.frameHeight).getARGB()), i) << pic.path << " frame " << i;
    }
}

TEST (PanelImages, LoadsOnlyInsideTheEquipmentFolder)
{
    // A path that does load comes first, so the null results below can't be put down to a missing
    // pack.
    EXPECT_TRUE (PanelImages::load (rkw::test::kit::knob).isValid());
    // Even a path whose ".." leads back into the same folder gives a null image.
    for (auto* bad : { "", "/etc/passwd", "../PANEL_KIT/knob_90f.png", "PANEL_KIT/../PANEL_KIT/knob_90f.png",
                       "PANEL_KIT//knob_90f.png", "PANEL_KIT/missing.png" })
        EXPECT_TRUE (PanelImages::load (bad).isNull()) << bad;
}

TEST (PanelImages, CutsFilmStripsAndTwoStateImagesByIntegerDivision)
{
    const juce::Image picture (juce::Image::ARGB, 40, 51, true);
    // 51 rows halve to 25 each, and the odd row is left over.
    const auto halves = PanelImages::cutTwoState (picture);
    EXPECT_EQ (halves.off.getBounds(), juce::Rectangle<int> (0, 0, 40, 25));
    EXPECT_EQ (halves.on.getHeight(), 25);

    // 51 / 4 gives 12 rows a frame, so 48 rows are used and 3 are dropped.
    const auto strip = PanelImages::cutFilmStrip (picture, 4);
    ASSERT_EQ (strip.frames.size(), 4u);
    EXPECT_EQ (strip.frameHeight, 12);
    EXPECT_EQ (strip.frameWidth, 40);

    // A null picture still yields the requested number of entries, so a frame index stays valid
    // and finds a null image.
    const auto none = PanelImages::cutFilmStrip (juce::Image(), 5);
    ASSERT_EQ (none.frames.size(), 5u);
    EXPECT_TRUE (none.frames[0].isNull());
    EXPECT_EQ (none.frameWidth, 0);
    EXPECT_EQ (none.frameHeight, 0);

    // More frames than rows cannot be cut: all null rather than zero-height pieces.
    const auto tooMany = PanelImages::cutFilmStrip (picture, 60);
    // 51 / 60 is 0 in integer division.
    EXPECT_EQ (tooMany.frameHeight, 0);
    EXPECT_TRUE (tooMany.frames[59].isNull());
}

/*
 * Times one list of label names through two paths and prints how they compare. managerLabels uses
 * a process-wide LabelEngine, which builds a temporary configuration and a viewer on first use;
 * bareLabels opens its own FreeType face and HarfBuzz font whenever it is run. ComparingReporter
 * collects the times under the two function names while the benchmarks run, so printComparison has
 * figures only after RunSpecifiedBenchmarks and must look up those same names.
 */
#include "application/QxViewer.h"
#include "labels/QxTextLabelManager.h"
#include "textures/QxTexture2D.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Label text through the engine's text label manager (shaping, measuring the ink, rasterising into an alpha
// texture of its own) beside the bare libraries on the same names: HarfBuzz shaping and FreeType rendering
// each glyph into its bitmap, copied into a buffer of the same size, in the same run; then their ratio. Both
// use DejaVu Sans at the labels' size (20 points at 96 dpi), without hinting. The engine's path renders
// each glyph twice (once to measure the ink, once into the texture) and takes its lock per label.

namespace {

const char* const mscFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Venue-like names: places, rooms, gates, shops, in a few scripts.
const std::vector<std::string>& names()
{
    // The escapes are UTF-8 bytes. A hex escape takes in every hex digit after it, so the literal
    // is split after \xA4: joined to "ckerei", it would be read as \xA4c.
    static const std::vector<std::string> list = {
        "Gate A12",
        "Terminal 2 Departures",
        "Baggage Claim 4",
        "Caf\xC3\xA9 du Lac",
        "Pharmacy",
        "Lift B",
        "Women's Restroom",
        "Information Desk",
        "Car Park P3 \xE2\x80\x93 Level 2",
        "Room 2.14 Seminar",
        "Passport Control",
        "Duty Free Shop",
        "Platform 7",
        "B\xC3\xA4"
        "ckerei M\xC3\xBC"
        "ller",
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
        "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
        "Aula Magna",
        "Ticket Office",
        "Escalator to Level 3",
        "Lost & Found",
    };
    return list;
}

// A viewer whose configuration's fonts folder holds the font, for the process's life.
class LabelEngine
{
public:
    // Built on the first call and destroyed after main returns, so the repetitions share one
    // viewer.
    static LabelEngine& get()
    {
        static LabelEngine engine;
        return engine;
    }
    // Null when the constructor gave up early or the manager has no font; managerLabels then
    // reports a skipped benchmark.
    QxTextLabelManager* labels()
    {
        return mViewer && mViewer->getTextLabelManager()->isFontLoaded() ? mViewer->getTextLabelManager()
                                                                         : nullptr;
    }

private:
    LabelEngine()
    {
        // mkdtemp writes the real name over the XXXXXX in place, so it needs this writable string.
        std::string folder = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        if (!mkdtemp(folder.data()) || !std::filesystem::exists(mscFont))
            return;
        mFolder = folder;
        std::filesystem::create_directories(mFolder + "/bundle");
        std::filesystem::create_directories(mFolder + "/config");
        std::filesystem::copy_file(mscFont, mFolder + "/config/DejaVuSans.ttf");
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the viewer reads it.
        std::ofstream(mFolder + "/bundle/qx_config.xml") << "<qxconfig><datasets/></qxconfig>";
        mViewer = std::make_unique<QxEngine::QxViewer>();
        mViewer->setupFromConfiguration(mFolder + "/bundle/qx_config.xml", 0, "");
    }
    ~LabelEngine()
    {
        // Members are destroyed only after this body, so without the reset the folder would go
        // while the viewer still existed.
        mViewer.reset();
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder);
    }

    std::string mFolder;
    std::unique_ptr<QxEngine::QxViewer> mViewer;
};

void managerLabels(benchmark::State& state)
{
    // Fetched before the loop, which keeps the engine's set-up out of the measured time.
    QxTextLabelManager* labels = LabelEngine::get().labels();
    if (!labels) {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state) {
        for (const std::string& name : names()) {
            // A new texture for each label, so creating it is timed, as the pixel buffer's
            // allocation is in bareLabels.
            QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
            labels->renderText(name, false, texture.get());
            benchmark::DoNotOptimize(texture->getLevelData(0));
        }
    }
    state.counters["labels"] = double(names().size());
}

void bareLabels(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, mscFont, 0, &face) != 0) {
        state.SkipWithError("no font");
        return;
    }
    // Sizes are in 1/64 point, and width 0 means the same as the height. 20 points at 96 dpi make
    // 20 * 96 / 72, about 26.7 pixels per em.
    FT_Set_Char_Size(face, 0, 20 * 64, 96, 96);
    // Created after the size is set, because the HarfBuzz font takes its scale from the face at
    // this moment.
    hb_font_t* font = hb_ft_font_create_referenced(face);
    // Metrics are in 1/64 pixel and the descender is negative, so subtracting it adds its depth:
    // 1600 and -400 give 2000 / 64 = 31 rows.
    const int lineHeight = int((face->size->metrics.ascender - face->size->metrics.descender) / 64);
    const int ascender = int(face->size->metrics.ascender / 64);
    for (auto _ : state) {
        for (const std::string& name : names()) {
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf8(buffer, name.data(), int(name.size()), 0, int(name.size()));
            // Sets direction, script and language from the text, which the Hebrew and Arabic names
            // need; the shaped glyphs come out in visual order, so the pen below moves rightwards
            // for them too.
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
            // Two pixels of margin on each side. Advances are rounded up to whole pixels: 833 / 64
            // is just over 13 and counts as 14.
            int width = 4;
            for (unsigned i = 0; i < count; ++i)
                width += (positions[i].x_advance + 63) / 64;
            // The smallest power of two that holds the width: 150 gives 256, and 256 stays 256.
            int side = 1;
            while (side < width)
                side <<= 1;
            std::vector<unsigned char> pixels(size_t(side) * size_t(lineHeight), 0);
            int pen = 2;
            for (unsigned i = 0; i < count; ++i) {
                // After shaping, codepoint holds a glyph index, not a character. A glyph that
                // fails to load or render leaves a gap, since the pen still advances.
                if (FT_Load_Glyph(face, infos[i].codepoint, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
                    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                    // This refers to the face's single glyph slot, which the next load overwrites,
                    // so the pixels are copied at once.
                    const FT_Bitmap& bitmap = face->glyph->bitmap;
                    const int left = pen + positions[i].x_offset / 64 + face->glyph->bitmap_left;
                    // bitmap_top counts upwards from the baseline while rows count downwards:
                    // ascender 24 and bitmap_top 19 put the first row at 5.
                    const int top = ascender - positions[i].y_offset / 64 - face->glyph->bitmap_top;
                    // Pixels outside the buffer are dropped. OR keeps a neighbour's ink where
                    // glyph boxes overlap, and pitch, not width, is the step between source rows.
                    for (int y = 0; y < int(bitmap.rows); ++y)
                        for (int x = 0; x < int(bitmap.width); ++x)
                            if (top + y >= 0 && top + y < lineHeight && left + x >= 0 && left + x < side)
                                pixels[size_t((top + y) * side + left + x)] |= bitmap.buffer[y * bitmap.pitch + x];
                }
                // Must round as the width sum does, so that the pen ends at width - 2.
                pen += (positions[i].x_advance + 63) / 64;
            }
            benchmark::DoNotOptimize(pixels.data());
            hb_buffer_destroy(buffer);
        }
    }
    state.counters["labels"] = double(names().size());
    hb_font_destroy(font);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// The console table, then the two times and their ratio. Each side's time is the best of its repetitions:
// on a shared machine the other processes only ever add time.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates are left out: a standard deviation, for one, could be smaller than every
            // real time and be taken as the best.
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            const auto known = mMicroseconds.find(run.run_name.function_name);
            // Time per iteration, so for the whole list of names, in the unit set at registration;
            // the printed "us" relies on kMicrosecond there.
            const double time = run.GetAdjustedRealTime();
            if (known == mMicroseconds.end() || time < known->second)
                mMicroseconds[run.run_name.function_name] = time;
        }
    }

    // A benchmark that was filtered out or skipped shows as 0, and the ratio is then 0 instead of
    // a division by zero.
    void printComparison() const
    {
        const auto find = [this](const std::string& name) {
            const auto found = mMicroseconds.find(name);
            return found == mMicroseconds.end() ? 0.0 : found->second;
        };
        const double ours = find("managerLabels");
        const double bare = find("bareLabels");
        std::printf("\n%zu labels shaped and rasterised: manager %.1f us, bare libraries %.1f us (best of each), "
                    "manager / bare %.2f\n",
                    names().size(), ours, bare, bare > 0 ? ours / bare : 0.0);
    }

private:
    std::map<std::string, double> mMicroseconds;
};

} // namespace

BENCHMARK(managerLabels)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
BENCHMARK(bareLabels)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    benchmark::Shutdown();
    return 0;
}

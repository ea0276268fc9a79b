// qxmap COMMAND [OPTIONS]: the host program of the map SDK. Exit status: 0 done, 1 the command failed (the
// message says why), 2 wrong arguments.

#include "QxBundleCommand.h"
#include "QxLoadCommand.h"
#include "QxMapRenderer.h"
#include "QxPlacesCommand.h"
#include "QxRenderArguments.h"
#include "QxRouteQuery.h"
#include "QxSessionCommand.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/Application.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// Written to standard output when help is asked for and to the error stream after wrong arguments.
// The size and timeout defaults are taken from the constants of QxRenderArguments, so a change
// there shows up here without an edit.
void printUsage(std::ostream& stream)
{
    stream
        << "usage: qxmap render --out FILE.png [--size WIDTHxHEIGHT] [--bundle DIR] [--timeout SECONDS]\n"
           "                    [--route FROM,TO] [--renderer gles2|vulkan] [--engine-only]\n"
           "  render   loads a map bundle (by default the sample venue's, "
        << QX_DEFAULT_BUNDLE_DIR
        << ") through the public map view in a window of the picture's size and writes what the window\n"
           "           shows once the map has settled, as a PNG file; the size is in pixels (default "
        << QxRenderArguments::mscDefaultWidth << "x" << QxRenderArguments::mscDefaultHeight
        << "), the timeout bounds the whole run (default " << QxRenderArguments::mscDefaultTimeout
        << " s); --route draws the shortest route between two places on the map; --renderer chooses the\n"
           "           back end that draws (gles2, OpenGL ES 2, by default); --engine-only draws the bundle\n"
           "           with the engine's view alone, from its configuration's start camera\n"
        << "       qxmap route FROM TO... [--fastest | --shortest] [--order 0-3] [--accessible]\n"
           "                   [--exclude-attribute A]... [--exclude-modality M]... [--bundle DIR]\n"
           "  route    loads a map bundle through the public map view and asks its compute-route interface\n"
           "           for a route from FROM to the destinations TO (place ids, or positions as\n"
           "           LAT,LON@BUILDING/FLOOR); prints the destinations in visiting order, length, duration\n"
           "           and each segment's maneuver, floor transition and path, or the failure text. The\n"
           "           fastest route unless --shortest; --order 0 visits the destinations in order, 1 in the\n"
           "           best order, 2 the best keeping the last, 3 only the closest; --accessible leaves out\n"
           "           what the map's routing parameters name (stairs and escalators by default), and the\n"
           "           exclusions add attributes and modalities to leave out\n"
           "       qxmap places [--near PLACE [--radius METRES] [--same-floor]] [--bundle DIR]\n"
           "  places   lists the places of a map bundle through the public map view (ID, name, categories);\n"
           "           with --near, the places reached from that place by a route shorter than the radius,\n"
           "           nearest first, with their route lengths; --same-floor keeps the place's floor only\n"
           "       qxmap bundle (--map-hash H --server URL | --map-path DIR) [--data-root DIR]\n"
           "                    [--accept-download | --refuse-download]\n"
           "  bundle   runs the map view's bundle selection and prints the copy chosen (cache, asset or\n"
           "           server), its folder and its descriptor, or the error; a download is asked for and\n"
           "           refused unless --accept-download; the SDK's caches, application support and user\n"
           "           defaults lie below --data-root when given\n"
           "       qxmap load [--bundle DIR | --map-hash H --server URL] [--data-root DIR]\n"
           "  load     loads a map through the public map view as an application does (by default the\n"
           "           sample venue's bundle, used in place; from the server it is downloaded without\n"
           "           asking) and prints every state the view enters and every loading error; fails\n"
           "           when loading ends in the error state\n"
           "       qxmap session [--bundle DIR | --map-hash H --server URL] [--data-root DIR] [--size WxH]\n"
           "                     [--scale S] [--safe-area T,L,B,R] [--out-dir DIR] [--clock virtual|real]\n"
           "                     [--renderer gles2|vulkan] (STEP... | --script FILE)\n"
           "  session  one map view in a window of that size (points; default 390x844), scale and safe area,\n"
           "           loaded at once and driven through the steps, printing every state, loading error and\n"
           "           host listener call. Steps: wait (until the map or the error state), advance SECONDS,\n"
           "           screenshot NAME (OUT-DIR/NAME.png), tap X Y, drag X1 Y1 X2 Y2 [SECONDS],\n"
           "           appearance light|dark, explore BUILDING [FLOOR], global, camera [heading=H] [pitch=P]\n"
           "           [target=PLACE]... [animated], select PLACE, orientation N (0-6), unload, load,\n"
           "           location LAT LON [alt=A] [accuracy=H] [vertical=V] [course=C] (a fix placed on the map\n"
           "           and fed as the user's location), tracking none|custom|follow. A script holds the steps,\n"
           "           '#' starting a comment. Time is the run loop's virtual clock (moved by the steps) unless\n"
           "           --clock real\n";
    // This and the statements after it carry on the description of the session's steps, with the
    // same indent, so they have to stay behind the session paragraph. A command added to the usage
    // text belongs before that paragraph or after the last of these.
    stream << "           The step statistics on|off switches usage statistics, kept in the documents folder\n"
              "           (below --data-root when given) and uploaded to --statistics-url URL (https, or http\n"
              "           to this machine), hashed with --statistics-key KEY\n";
    stream << "           The step search TITLE opens the place search as the host would; type TEXT types into\n"
              "           the text field that has the keyboard\n";
    stream << "           The step direction ltr|rtl lays the screens out left to right or right to left\n";
}

} // namespace

// Picks the command by the first word and hands it the words after that. Each branch returns, so
// at most one command runs, and its status becomes the exit status of the program. Except for
// route, which parses its own words, a branch fills an Arguments object, and when parsing fails it
// prints the reason and the usage to the error stream and ends with eBadArguments before anything
// is run.
int main(int argc, char** argv)
{
    // The program's own name is left out: "qxmap route A B" gives {"route", "A", "B"}, of which
    // the route command receives {"A", "B"}. Without arguments the vector is empty, which is why
    // every test below checks that before reading arguments[0].
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // What usage statistics name the host application.
    platform::Application::sharedApplication().setHostInfo({"qxmap", "qxmap", ZQRMapView::getVersion()});
    // Help counts only as the first word; after a command's name it is passed on to that command
    // like any other argument. Being asked for, it goes to standard output and ends with success.
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help")) {
        printUsage(std::cout);
        return QxMapRenderer::eSuccess;
    }
    if (!arguments.empty() && arguments[0] == "route") {
        // runCommand both parses and runs, so wrong arguments come back as a status rather than
        // through an error string as in the other branches.
        const int status =
            QxRouteQuery::runCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()),
                                     QX_DEFAULT_BUNDLE_DIR, std::cout, std::cerr);
        // Status 2 stands for wrong arguments and is the only one followed by the usage. Any other
        // is returned as it came, so a route that fails does not bury its message under the help
        // text.
        if (status == 2)
            printUsage(std::cerr);
        return status == 2 ? int(QxMapRenderer::eBadArguments) : status;
    }
    if (!arguments.empty() && arguments[0] == "places") {
        QxPlacesCommand::Arguments options;
        // Set before parsing, so that the options can replace it; set afterwards it would override
        // the bundle the user named.
        options.mSource.mBundle = QX_DEFAULT_BUNDLE_DIR;
        std::string error;
        if (!options.parse(std::vector<std::string>(arguments.begin() + 1, arguments.end()), error)) {
            std::cerr << "qxmap places: " << error << "\n";
            printUsage(std::cerr);
            return QxMapRenderer::eBadArguments;
        }
        return QxPlacesCommand(options).run(std::cout, std::cerr);
    }
    if (!arguments.empty() && arguments[0] == "bundle") {
        // No default bundle is set here, unlike for places, load and session: this command is
        // about choosing a copy of a map, and its usage asks for either a map hash with a server
        // or a map path.
        QxBundleCommand::Arguments options;
        std::string error;
        if (!options.parse(std::vector<std::string>(arguments.begin() + 1, arguments.end()), error)) {
            std::cerr << "qxmap bundle: " << error << "\n";
            printUsage(std::cerr);
            return QxMapRenderer::eBadArguments;
        }
        return QxBundleCommand(options).run(std::cout, std::cerr);
    }
    if (!arguments.empty() && arguments[0] == "load") {
        QxLoadCommand::Arguments options;
        // With no source among the options, load falls back on the sample venue's bundle, as the
        // usage text promises.
        options.mSource.mBundle = QX_DEFAULT_BUNDLE_DIR;
        std::string error;
        if (!options.parse(std::vector<std::string>(arguments.begin() + 1, arguments.end()), error)) {
            std::cerr << "qxmap load: " << error << "\n";
            printUsage(std::cerr);
            return QxMapRenderer::eBadArguments;
        }
        return QxLoadCommand(options).run(std::cout, std::cerr);
    }
    if (!arguments.empty() && arguments[0] == "session") {
        QxSessionCommand::Arguments options;
        // parse leaves this bundle in place when the words name no map source, so "qxmap session
        // wait" runs on the sample venue.
        options.mSource.mBundle = QX_DEFAULT_BUNDLE_DIR;
        std::string error;
        // The steps, and a script if one is named, are read and checked here, so a mistake in the
        // last step is reported before the map view is made or the first step has run.
        if (!options.parse(std::vector<std::string>(arguments.begin() + 1, arguments.end()), error)) {
            std::cerr << "qxmap session: " << error << "\n";
            printUsage(std::cerr);
            return QxMapRenderer::eBadArguments;
        }
        return QxSessionCommand(options).run(std::cout, std::cerr);
    }
    // Every other command has returned by now, so what is left is render, an unknown word or
    // nothing. The empty test comes first and keeps arguments[0] from being read when there is
    // none. "qxmap foo" prints "qxmap: unknown command 'foo'" and then the usage; plain "qxmap"
    // prints the usage alone. Both end with eBadArguments. A new command needs its branch above
    // this test, or it is refused here as unknown.
    if (arguments.empty() || arguments[0] != "render") {
        if (!arguments.empty())
            std::cerr << "qxmap: unknown command '" << arguments[0] << "'\n";
        printUsage(std::cerr);
        return QxMapRenderer::eBadArguments;
    }
    QxRenderArguments options;
    // The render options hold the bundle folder directly, not inside an mSource as those of the
    // other commands do. The order is the same: default first, then the options.
    options.mBundle = QX_DEFAULT_BUNDLE_DIR;
    std::string error;
    if (!options.parse(std::vector<std::string>(arguments.begin() + 1, arguments.end()), error)) {
        std::cerr << "qxmap render: " << error << "\n";
        printUsage(std::cerr);
        return QxMapRenderer::eBadArguments;
    }
    // The picture goes to the file named by --out; the two streams are only for what the renderer
    // has to say.
    return QxMapRenderer(options).run(std::cout, std::cerr);
}

#!/usr/bin/env python3
"""Checks that the engine's modules include one another only along the allowed edges.

A module is a directory of the tree (engine/scene, engine/renderer, engine/application/loading, ...). An
include of another module's header is allowed when the other module sits in a lower layer, or when the edge is
listed in SAME_LAYER or UPWARD below with the reason it must exist. Anything else fails, and so does an
allowed edge that no include uses any more (the table must stay the map of the code), and so does a source
file in a folder the module table does not name.

Usage: scripts/check-layers.py [--matrix]    --matrix prints the module include counts (row includes column).
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Directory -> module, longest prefix first. Include paths start at the area root ("scene/QxNode.h",
# "renderer/QxRenderer.h"), so the same table maps an include text to its module.
MODULES = [
    ("include", None, "public"),
    ("engine/application/loading", "application/loading", "loading"),
    # The frame's traversals of the scene graph, above the rendering core and the scene (see LAYERS).
    ("engine/renderer/traversal", "renderer/traversal", "traversal"),
    ("engine/renderer/gles2", "renderer/gles2", "gles2"),
    # The Vulkan back end with its Linux surface part (vulkan/linux), above what it keeps for a device and its
    # SPIR-V modules (see LAYERS).
    ("engine/renderer/vulkan", "renderer/vulkan", "vk"),
    ("engine/renderer/vkdevice", "renderer/vkdevice", "vkdevice"),
    ("engine/renderer/vkshaders", "renderer/vkshaders", "vkshaders"),
    ("engine/renderer", "renderer", "renderer"),
    # The render data model's topics beside its core (see LAYERS).
    ("engine/meshcodec", "meshcodec", "meshcodec"),
    ("engine/images", "images", "images"),
    ("engine/statistics", "statistics", "statistics"),
    ("engine/textures", "textures", "textures"),
    ("engine/shadervalues", "shadervalues", "shadervalues"),
    ("engine/renderstates", "renderstates", "renderstates"),
    ("engine/text", "text", "text"),
    ("engine/renderbins", "renderbins", "renderbins"),
    ("engine/foundation", "foundation", "foundation"),
    # The foundation's topics beside its base (see LAYERS).
    ("engine/threads", "threads", "threads"),
    ("engine/clock", "clock", "clock"),
    ("engine/maths", "maths", "maths"),
    ("engine/cameramodifiers", "cameramodifiers", "cameramodifiers"),
    ("engine/buffers", "buffers", "buffers"),
    ("engine/ciphers", "ciphers", "ciphers"),
    ("engine/xml", "xml", "xml"),
    ("engine/positions", "positions", "positions"),
    ("engine/archive", "archive", "archive"),
    # The archive's topics around its core (see LAYERS).
    ("engine/classes", "classes", "classes"),
    ("engine/serializers", "serializers", "serializers"),
    ("engine/binarystreams", "binarystreams", "binarystreams"),
    ("engine/xmlstreams", "xmlstreams", "xmlstreams"),
    ("engine/archivefilters", "archivefilters", "archivefilters"),
    ("engine/bytearrays", "bytearrays", "bytearrays"),
    ("engine/archivemanager", "archivemanager", "archivemanager"),
    ("engine/scene", "scene", "scene"),
    # The scene's topics beside its core (see LAYERS).
    ("engine/transforms", "transforms", "transforms"),
    ("engine/hosts", "hosts", "hosts"),
    ("engine/bounds", "bounds", "bounds"),
    ("engine/lod", "lod", "lod"),
    ("engine/lights", "lights", "lights"),
    ("engine/layers", "layers", "layers"),
    ("engine/layerdata", "layerdata", "layerdata"),
    ("engine/tiles", "tiles", "tiles"),
    ("engine/picking", "picking", "picking"),
    ("engine/objects", "objects", "objects"),
    ("engine/geometry", "geometry", "geometry"),
    ("engine/labels", "labels", "labels"),
    ("engine/lines", "lines", "lines"),
    ("engine/animation", "animation", "animation"),
    ("engine/keyframes", "keyframes", "keyframes"),
    ("engine/functors", "functors", "functors"),
    ("engine/camera", "camera", "camera"),
    ("engine/manipulators", "manipulators", "manipulators"),
    ("engine/application", "application", "application"),
    # The viewer's parts and the host's file loader that engine/application gave up (see LAYERS).
    ("engine/loadthreads", "loadthreads", "loadthreads"),
    ("engine/overlays", "overlays", "overlays"),
    ("engine/modes", "modes", "modes"),
    ("engine/fileloader", "fileloader", "fileloader"),
    ("engine/view", "view", "view"),
    ("engine/mapdata", "mapdata", "mapdata"),
    ("engine/map", "map", "map"),
    ("engine/routing", "routing", "routing"),
    ("platform", "platform", "platform"),
    # The app-facing layer (library zqr), included from the tree's root: "sdk/framework/...", "sdk/camera/...".
    ("sdk/utilities", "sdk/utilities", "sdk-utilities"),
    ("sdk/framework", "sdk/framework", "sdk-framework"),
    ("sdk/bundles", "sdk/bundles", "sdk-bundles"),
    ("sdk/loading", "sdk/loading", "sdk-loading"),
    ("sdk/camera", "sdk/camera", "sdk-camera"),
    ("sdk/places", "sdk/places", "sdk-places"),
    ("sdk/parameters", "sdk/parameters", "sdk-parameters"),
    ("sdk/positions", "sdk/positions", "sdk-positions"),
    ("sdk/views", "sdk/views", "sdk-views"),
    ("sdk/cameracontrol", "sdk/cameracontrol", "sdk-cameracontrol"),
    ("sdk/floors", "sdk/floors", "sdk-floors"),
    ("sdk/selection", "sdk/selection", "sdk-selection"),
    ("sdk/interaction", "sdk/interaction", "sdk-interaction"),
    ("sdk/selector", "sdk/selector", "sdk-selector"),
    ("sdk/overlays", "sdk/overlays", "sdk-overlays"),
    ("sdk/compass", "sdk/compass", "sdk-compass"),
    ("sdk/location", "sdk/location", "sdk-location"),
    ("sdk/statistics", "sdk/statistics", "sdk-statistics"),
    ("sdk/routes", "sdk/routes", "sdk-routes"),
    ("sdk/placedata", "sdk/placedata", "sdk-placedata"),
    ("sdk/navigation", "sdk/navigation", "sdk-navigation"),
    ("sdk/search", "sdk/search", "sdk-search"),
    ("sdk/routesetup", "sdk/routesetup", "sdk-routesetup"),
    ("sdk/navigationoverlay", "sdk/navigationoverlay", "sdk-navigationoverlay"),
    ("sdk/placecard", "sdk/placecard", "sdk-placecard"),
    ("sdk/mapview", "sdk/mapview", "sdk-mapview"),
    ("apps", None, "apps"),
    ("examples", None, "examples"),
    ("tools", None, "tools"),
    ("bench", None, "bench"),
]

# Lowest first. A module may include any module of a lower layer.
LAYERS = [
    ["platform"],
    # What hosts include (include/): the engine's interfaces, the engine view, the shared value types.
    ["public"],
    # The foundation, in five layers. At the bottom what includes nothing of the engine: threads and locks
    # with the thread rule, the engine's clock and time helpers, the maths helpers (angles, the double
    # product, plane and heading helpers, the screen transform, the public matrix's functions), and the camera
    # state with the camera modifiers' base, on which the camera's and the manipulators' modifiers, the public
    # camera and the spatial-layout picker build. None includes another.
    ["threads", "clock", "maths", "cameramodifiers"],
    # The base: reference counting, logging and tracing, the allocation registry, the string toolbox, the
    # application paths, the limits on a bundle's inputs, and the projection interface (QxIProjectionXform)
    # through which the string toolbox's transform parser places latitude-longitude translations and which
    # positions implements.
    ["foundation"],
    # Data buffers and the buffer input stream; the stream cipher with its settings and the .qxe decoding
    # stream. Neither includes the other.
    ["buffers", "ciphers"],
    # XML documents, nodes and XPath queries.
    ["xml"],
    # Geographic positions and reference systems: the position converters, the metric reference system, the
    # projection (read from its XML description) and the position toolbox.
    ["positions"],
    # Files, URLs, XML, the configuration, resource accessors, the disk cache, the load queue and threads.
    ["loading"],
    # The archive, in four layers. At the bottom the class records, by which the engine names its classes
    # instead of compiler type information, with the objects made by class name; and the archive's core: the
    # node tree with its values, the reader and writer, the stream and filter interfaces with the pass-through
    # filter the reader and writer fall back to, and the node creators by class name. Neither includes the
    # other.
    ["classes", "archive"],
    # What builds on the core: the class serializers with the read and write contexts that turn nodes into
    # objects; the binary and the XML stream formats; the compression and encryption filters. None includes
    # another.
    ["serializers", "binarystreams", "xmlstreams", "archivefilters"],
    # Byte arrays and formatted arrays with their element layout and serializers.
    ["bytearrays"],
    # The archive manager with everything it registers and reads through: its host, the areas' registration
    # functions, the loaded-spatial listener.
    ["archivemanager"],
    # What runs the viewer's loads: the pool of load threads (or the main thread's worker) that serves its load
    # queue and readies the archive manager's resource access for each thread, the queue of main-thread tasks
    # through which any thread hands work back, and the log of the loads that failed. They know no viewer.
    ["loadthreads"],
    # The render data model, in three layers; it knows no scene class: what it reads of a node or of the camera
    # it reads through QxRenderNode and QxRenderCamera (renderer), which the scene's spatial and the camera
    # implement. At the bottom the topics that include nothing of the model: the compressed-mesh codec, decoded
    # images with their readers and file loader, the per-frame statistics. None includes another.
    ["meshcodec", "images", "statistics"],
    # The core (renderer: the renderer interface and factory, back-end objects and graphics resources, programs,
    # buffers, vertex formats, geometries, batches, models, techniques) with what it realises, binds and reads
    # from archives: textures and samplers, shader values, per-draw constants and parameters, render states and
    # state sets. The core and each of the three include one another (see SAME_LAYER); among the three the
    # includes go one way, render states to shader values and textures, shader values to textures.
    ["renderer", "textures", "shadervalues", "renderstates"],
    # What builds on the core and is built on by nothing in it: the overlay font and text layout (the
    # renderer's archive registrations register the font, see UPWARD), and the render bins with the draw list,
    # the render contexts and the cull's context stack. Neither includes the other.
    ["text", "renderbins"],
    # What the graph's modules share and which includes nothing of them: the transform with its rotation and
    # scale parts and the node transformer (one step of a transformer stack); the hosts, the narrow interfaces
    # through which the graph's modules reach the viewer (scene host, viewer listener) and the public engine
    # object (handle host). Neither includes the other.
    ["transforms", "hosts"],
    # The scene graph, its bounds, its levels of detail, the map objects (visuals and points, the geometry
    # handles and models, the text labels), the animation system (with its keyframes and functors), the camera,
    # the layers (with their data and their tiles) and picking call one another (see SAME_LAYER). The animation
    # system knows nothing of the camera: the camera plays animations, never the other way round; nor does the
    # graph's core, whose camera interface the public camera (in camera) implements. Bounds (boxes, spheres and
    # the cull frustum) include nothing of the graph: only the camera, whose view they measure, and the debug
    # geometry library they draw with. LODs and switches are nodes that the graph's node visitor
    # steps; with ranges, the visibility cap and the visibility ramp they make the levels of detail (lod).
    # Layers and picking build on the graph; the graph knows the layers only where its node visitor steps a
    # paged LOD (tiles), and nothing of picking; a LOD takes its range factor from its tile's layout. Picking
    # reads the tiles' layouts; layers know nothing of it. A layer's data (its archive, the data, library and
    # spatial layouts, spatial references) reads only the graph's tags and contexts, and nothing of the layers,
    # the tiles that build on it or picking. The passes that the scene's own classes run or receive (update,
    # transform, collect) and cull modes belong to the scene, the cull frustum to the bounds, the node
    # transformer to the transforms; classes that hold visuals (alpha node, transformer stack, marker layout and
    # programs) to the objects.
    ["scene", "bounds", "lod", "objects", "geometry", "labels", "animation", "keyframes", "functors", "camera",
     "layers", "layerdata", "tiles", "picking"],
    # Lines and links: their handles, builder, paths and the camera-facing band. They build on visuals, the
    # geometry handles' base, the marker programs, the camera and the graph; nothing below includes them (the
    # public descriptors make them). And the lights: the light node, a spatial that animations move, with the
    # public light's handle; the viewer's render options keep the light nodes, the public engine object hands
    # out their handles. Neither includes the other.
    ["lines", "lights"],
    # What moves the camera: the manipulators, their set, modifiers and guards, the gesture helpers and the
    # camera animation manager. They read the scene, its layers and picks; only the public camera asks the
    # current manipulator (see UPWARD).
    ["manipulators"],
    # The frame's traversals that nothing below drives: the cull into the render bins, the collision probe
    # and the flatten visitor. A module of their own (renderer/traversal) rather than part of the scene, so
    # that the scene graph does not grow the knowledge of bins, render contexts and draw lists that only the
    # viewer's frame needs.
    ["traversal"],
    # What the viewer draws in screen space around the scene (the text overlay, the logo and the performance
    # graphs' overlay list over it, the dataset's background and foreground pictures as overlay images across
    # the window) and the engine's modes (the handler base and the manager the engine context embeds; the
    # modes themselves live with their owners, the default mode in application, the map's in map). Both build
    # on the scene and know nothing of the viewer that makes, owns and drives them; neither includes the
    # other. The sky box stays in application beside the viewer.
    ["overlays", "modes"],
    # The Vulkan back end's lower parts, compiled into its target and included by nothing outside it: what it
    # makes of and keeps for a device and which knows no context or renderer (the device choice, the pool of
    # idle devices, the memory allocator, the sampler cache, the saved pipeline cache's header check, the
    # checks of Vulkan results); above them the SPIR-V modules (the validator every module passes before a
    # driver sees it, shader modules made from files). They sit just below the back ends so that nothing of the
    # engine below the back ends may include them.
    ["vkdevice"],
    ["vkshaders"],
    # The render back ends: each its own target, reached only through the renderer factory.
    ["gles2", "vk"],
    # The map's SQLite files: connection, statements, the in-memory file system, table versions, the data access
    # objects and their records. They know nothing of the map module that reads them; the engine's start-up
    # registers the in-memory file system.
    ["mapdata"],
    # The viewer, the engine context, the public engine object and the application.
    ["application"],
    # The host's file loader behind its public interface (QxFileLoader, QxFileLoadHandle) with the job that
    # queues its reads on the viewer's load queue: it reads through the viewer and the engine object, which
    # makes it knowing only the public header.
    ["fileloader"],
    ["view"],
    ["map"],
    ["routing"],
    # The app-facing layer (library zqr), in the order its areas use one another; signals live with the
    # area that posts them, so that observing a signal never reaches up. At the bottom the helpers that know
    # no component: JSON and its typed accessors, numbers, strings, files and safe unpacking, digests,
    # colours, pictures, unit texts, versions, the weak timer and the sequential queue.
    ["sdk-utilities"],
    # The core every area builds on: components, their registry and the view component over a container,
    # signals and the notification centre, the state machine with its state, error and map-request signals.
    ["sdk-framework"],
    # Map bundles: their copies (asset, cache, online), the choice among them, manifests, descriptors.
    ["sdk-bundles"],
    # Map loading and the engine view of the layer: the map loader, the engine and scene views, the frame
    # callbacks and their signals, the resource manager's pictures and textures. The parameters loader's
    # signal lives here too, below its poster, because places and camera (under the parameters) hear it.
    ["sdk-loading"],
    # Camera values and places: neither includes the other.
    ["sdk-camera", "sdk-places"],
    # The application parameters gather the camera's sections and build the venue layout; the theme; the
    # style bridge reads the engine view's fonts.
    ["sdk-parameters"],
    # The position utilities of a loaded map (they need the engine, the venue layout and the parameters),
    # and the views painted over the map with the choreographer that places them from the parameters.
    ["sdk-positions", "sdk-views"],
    # Routes: the request and result values (public in include/routes), the compute-route and route signals
    # and the collector that runs several requests through the compute-route interface. They read the place
    # stores, the parameters' routing section and the position utilities.
    ["sdk-routes"],
    # The place data source: place and category data loaded from the bundle and the host, the place
    # interface's queries (ranked by route distance through the collector) and changes. Its signals live with
    # the stores they carry (places), since areas below hear them.
    ["sdk-placedata"],
    # Camera control: the explore solver that turns every camera and scene request into an explore, the
    # camera manager that moves the engine's camera for it, the drag manipulator's set-up, the camera
    # listener. They read the parameters, the venue layout, the place access and the position utilities.
    ["sdk-cameracontrol"],
    # What follows the explores and the user's touches, none including another: the floors and buildings
    # shown (layer and building managers, building pins), place and building selection with its pin, the
    # map's touches and the host's camera calls.
    ["sdk-floors", "sdk-selection", "sdk-interaction"],
    # The building and floor selector: it closes on the map's taps and pages again when the device turns; and
    # the host's views pinned to map positions and places, placed after every frame. Neither includes the other.
    ["sdk-selector", "sdk-overlays"],
    # The compass: the device heading's source, its button turning with the camera, its parameters and signals.
    ["sdk-compass"],
    # The user's location fed by the host: its placement on floors, acceptance, tracking modes (which switch
    # the compass), the overlay and the tracker button, with the location values, parameters and signals.
    ["sdk-location"],
    # Usage statistics: their parameters, the host's switches, the manager that records what happens on the
    # map (locations included) and the store that keeps and uploads the records.
    ["sdk-statistics"],
    # The navigation controller with its display handshake and instruction signals (it follows the tracking
    # mode and moves the camera), the maneuver tables, the route computer that answers requests with the
    # engine's routing and navigation modules (its segments report the corrected maneuvers) and the host's
    # compute-route bridge; and place search: the search bar and button, the host's search interface,
    # the search model filtering places and categories in the background. Neither includes the other.
    ["sdk-navigation", "sdk-search"],
    # The route set-up flow: a request for a route to a place computed at once from the user's location or
    # handed to the route editor, its answer going back to the component that asked. The editor picks its
    # places through the search screen.
    # The route drawn on the map while it is followed (route line, maneuver markers, pins, floor-change
    # bubbles, restyled with the current instruction); it reads the navigation's signals and places its
    # bubbles as overlay views. Neither it nor the route set-up flow includes the other.
    ["sdk-routesetup", "sdk-navigationoverlay"],
    # The place card: the selected place's short and long card over the map, framing the place with the
    # camera in what the card leaves free, and starting the route set-up flow.
    ["sdk-placecard"],
    # The public map view's implementation, the host listeners' mediators and the component class list: they
    # reach every area.
    ["sdk-mapview"],
    ["apps", "examples", "tools", "bench"],
]

# Edges between modules of one layer, each with why the two cannot be ordered.
SAME_LAYER = {
    ("renderer", "textures"): "the renderer realises 2D and cube textures and binds them with their samplers; "
                              "batches name texture descriptors, which the model serializers read, the technique "
                              "library builds samplers and the archive registrations register descriptors",
    ("textures", "renderer"): "textures are graphics resources that the renderer realises as back-end objects; "
                              "the descriptors' serializers are declared with the renderer's archive layouts",
    ("renderer", "shadervalues"): "the renderer binds a pass's shader parameters and values, the technique "
                                  "library builds them and the per-draw constants by name, the model serializers "
                                  "read them",
    ("shadervalues", "renderer"): "per-draw constants and sky values read the drawn node through QxRenderNode and "
                                  "the camera through QxRenderCamera",
    ("renderer", "renderstates"): "techniques hold state sets, the technique library builds them with their "
                                  "states, the renderer binds them, the model serializers read and the archive "
                                  "registrations register them",
    ("renderstates", "renderer"): "a state set is realised by the renderer as a back-end object and holds its "
                                  "program; its serializers are declared with the renderer's archive layouts",
    ("renderstates", "shadervalues"): "light and material states bind shader values, and a state set holds its "
                                      "shader parameters",
    ("renderstates", "textures"): "a light state holds the sampler of its spot texture",
    ("shadervalues", "textures"): "shader parameters hold the samplers of their texture units",
    ("objects", "scene"): "visuals are spatials; points and markers are nodes of layers, with contexts, callbacks "
                          "and tags",
    ("scene", "objects"): "the passes and the spatial's handle test and hold visuals",
    ("scene", "animation"): "spatials, with their stacked translate and scale steps, are animation targets; "
                            "spatials hold their animation bindings and contexts; the scene's archive layouts write "
                            "the stacked elements",
    ("scene", "bounds"): "nodes keep their local, world and update bounds, the update pass tests them against the "
                         "cull frustum, the scene's archive layouts write them and the transform snapshot keeps a "
                         "box",
    ("bounds", "camera"): "the cull frustum is set from the camera, and boxes and spheres measure their depth range "
                          "along its view",
    ("bounds", "objects"): "boxes and spheres draw themselves with the debug geometry library",
    ("objects", "bounds"): "visuals, transformers, the marker layout and text markers compute and widen bounds",
    ("animation", "bounds"): "stacked elements, the oscillation step and the animation stack move their node's "
                             "bounds with it",
    ("picking", "bounds"): "intersectors and probes test bounds before they descend",
    ("layers", "bounds"): "part requests set their tile node's bound from the layout; the archive registrations "
                          "register boxes and spheres",
    ("tiles", "bounds"): "paged LODs, the quadtree layout and its bound callback compute tiles' boxes",
    ("geometry", "bounds"): "geometry handles report their node's world bound as positions",
    ("labels", "bounds"): "the label manager measures text and labels as boxes",
    ("scene", "lod"): "the node visitor's switch and LOD steps fall back to its group step (a switch and a LOD are "
                      "groups)",
    ("lod", "scene"): "LODs and switches are nodes walked by the node visitor, their serializers extend the node's "
                      "archive layout; the visibility cap is a spatial callback of the update pass that hides "
                      "children through integer contexts",
    ("lod", "bounds"): "LODs and the visibility cap measure distances to bounds; switches merge their children's "
                       "bounds",
    ("lod", "camera"): "LODs and the visibility cap measure their distance from the camera",
    ("lod", "tiles"): "a LOD in a tile takes its range factor from the tile's quadtree layout",
    ("tiles", "lod"): "a paged LOD is a LOD",
    ("layers", "lod"): "a layer's host node carries the visibility cap, the loader builds LODs and the archive "
                       "registrations register LODs, switches and ranges with their serializers",
    ("objects", "lod"): "the alpha node and the point's descriptor fade with a visibility ramp",
    ("geometry", "lod"): "geometry handles report their alpha node's visibility ramp",
    ("animation", "scene"): "animations bind to spatials by name and tag and run as spatial callbacks in the "
                            "update pass; stacked elements transform spatials",
    ("objects", "animation"): "points and markers write their scale, colour and local position into animation "
                              "targets",
    ("animation", "objects"): "the material animation visitor finds the materials of visuals",
    ("camera", "scene"): "the pick intersector reads spatials' tags; the public camera implements the scene's "
                         "camera interface (QxICamera) and reads the tag map to map screen points to the world",
    ("camera", "objects"): "the pick intersector tests visuals",
    ("objects", "camera"): "point transformers, the alpha node and the marker layout follow the camera",
    ("animation", "functors"): "a channel evaluates its functor, and an animation's descriptor makes its channels' "
                               "functors through the functor maker",
    ("functors", "animation"): "functors return the animation's value type",
    ("animation", "keyframes"): "the animation's archive registrations register the keyframes and their "
                                "containers",
    ("keyframes", "animation"): "interpolated keys return the animation's value type, and the keyframe layouts "
                                "are declared with the animation's other archive layouts",
    ("functors", "keyframes"): "interpolation, spline and discrete functors and their descriptors evaluate and "
                               "build keyframe containers, splines and discrete keys",
    ("keyframes", "functors"): "a keyframe container is a functor of time",
    ("camera", "functors"): "the camera's channel binding evaluates its channel's functor",
    ("camera", "animation"): "the channel binding through which engine animations drive the camera reads their "
                             "channels; one way only, the two share a layer because both call the scene, which "
                             "calls both",
    ("scene", "tiles"): "the node visitor's paged-LOD step falls back to its group step (a paged LOD is a LOD, "
                        "a LOD a group)",
    ("layers", "scene"): "layers and their requests are nodes, contexts and callbacks of the graph, built and "
                         "walked with its visitors",
    ("layers", "objects"): "layers hold, load and walk visuals; a layer keeps its ramp context",
    ("objects", "layers"): "a point's handle puts its visuals into its hosted layer",
    ("layers", "animation"): "layers, the gradient layer's spots and a layer's shader values are animation "
                             "targets; the registry gives a layer's node its animation stack and stacked elements",
    ("layers", "camera"): "the part and terrain requests rank their loads by the camera's distance",
    ("picking", "scene"): "picks, probes and queries walk the graph with its visitors and read its tags",
    ("picking", "objects"): "intersectors, probes and queries test visuals and read their query contexts",
    ("picking", "camera"): "the pick handler is an input-event handler that picks through the camera's pick "
                           "intersector",
    ("camera", "picking"): "the pick intersector is a line-segment intersector",
    ("picking", "tiles"): "probes descend quadtree layouts by their tile contexts",
    ("geometry", "scene"): "geometry handles are spatial handles whose nodes carry tags and contexts; the model "
                           "library's prototypes are nodes copied by layers",
    ("geometry", "objects"): "geometry handles fade their visuals with the alpha node and ramp context and tag "
                             "them with query contexts; the ground probe tests visuals; the model library dresses "
                             "its instances with visuals, transformers and texture animations",
    ("objects", "geometry"): "a point's handle is a geometry handle and sets itself on the ground with the ground "
                             "probe",
    ("geometry", "animation"): "geometry handles write their local position into animation targets; the model "
                               "library plays a model's animations and bobs it",
    ("geometry", "layers"): "geometry handles put their visuals into hosted layers; the ground probe looks through "
                            "the registry's layers",
    ("layers", "geometry"): "a layer places copies of the model library's prototypes",
    ("geometry", "picking"): "geometry handles give their visuals pickable contexts and pick callbacks; the ground "
                             "probe is a probe visitor",
    ("labels", "scene"): "labels are nodes with contexts and tags",
    ("labels", "objects"): "a label is a visual whose icon texture the label manager sets",
    ("objects", "labels"): "points and text markers draw their text through the label manager",
    ("layerdata", "scene"): "spatial references name tagged drawables of the graph and ride on nodes as contexts",
    ("layers", "layerdata"): "layers read their archives, layouts and spatial references, and register the layouts' "
                             "archive classes",
    ("tiles", "layerdata"): "the quadtree layout and its serializer are a spatial layout and its serializer; the "
                            "spatial-reference search reads reference contexts",
    ("layers", "tiles"): "simple and terrain layers page their tiles through paged LODs, the tag visitor descends "
                         "tiles and the registry releases them; the archive registrations register the quadtree "
                         "layout",
    ("tiles", "layers"): "paged LODs, tile sources and tile unloads reach their layer through the registry",
    ("tiles", "scene"): "tiles, paged LODs and their requests are nodes, contexts and callbacks of the graph, "
                        "walked with its visitors",
    ("tiles", "animation"): "the quadtree layout re-expresses an object's animated position when it moves the "
                            "object into a tile's group",
    ("tiles", "camera"): "the quadtree layout ranks tiles by the camera's distance",
    ("tiles", "objects"): "the spatial-reference search collects the visuals a reference names",
}

# Edges into a higher layer, each with its reason. Keep this short: prefer a narrow interface in the lower
# module that the higher one implements.
UPWARD = {
    ("renderer", "text"): "the renderer's archive registrations register the overlay font with the renderer's "
                          "other classes",
    ("camera", "manipulators"): "the public camera re-activates the current manipulator when the camera is set "
                                "and asks it for its scene box",
    ("application", "map"): "the public engine object makes and owns the scene database of the map module; the "
                            "application makes the bundle database and, as its built-in module factory, the map "
                            "module",
    ("application", "routing"): "the application makes, as its built-in module factories, the routing and "
                                "navigation modules",
    ("application", "view"): "the engine context embeds the view's touch normaliser as its second input handler",
    ("sdk-parameters", "sdk-compass"): "the application parameters read every section of the bundle's parameter "
                                       "file, the compass's among them, whose class lives with the compass",
    ("sdk-parameters", "sdk-location"): "the application parameters read the location section, whose class lives "
                                        "with the location",
    ("sdk-parameters", "sdk-statistics"): "the application parameters read the statistics section, whose class "
                                          "lives with the statistics",
    ("sdk-views", "sdk-compass"): "the choreographer shows the compass button only when the compass parameters "
                                  "switch it on",
    ("sdk-views", "sdk-location"): "the choreographer shows the tracker button only when the location parameters "
                                   "switch it on",
    ("sdk-cameracontrol", "sdk-compass"): "the camera manager turns the camera with the device heading when the "
                                          "compass parameters ask it to",
}

# What hosts and tools may include besides their own directory. The host program uses what any host may
# (the build gives it no other include path); tools write bundles with the engine's own writers but never
# drive the engine itself.
ALLOWED_FOR = {
    "apps": {"platform", "public"},
    # Built against the installed package, which holds nothing else.
    "examples": {"platform", "public"},
    "tools": {"platform", "public", "maths", "foundation", "buffers", "positions", "loading", "bytearrays",
              "archivemanager", "renderer", "textures", "text", "scene", "layerdata", "tiles", "objects", "labels"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# An include of a system header; in a public header only the C++ standard library's ("<string>"), whose names
# have neither a folder nor an extension: a host must be able to compile them without any other package.
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')


def module_of_path(path):
    for directory, _, module in MODULES:
        if path == directory or path.startswith(directory + "/"):
            return module
    return None


def module_of_include(text):
    # The public headers are found first, as the compiler finds them (include/ leads the search path).
    if os.path.isfile(os.path.join(ROOT, "include", text)):
        return "public"
    for _, prefix, module in MODULES:
        if prefix and text.startswith(prefix + "/"):
            return module
    return None


def layer_of(module):
    for index, layer in enumerate(LAYERS):
        if module in layer:
            return index
    return None


def scan():
    edges = {}
    for top in ("engine", "sdk", "apps", "examples", "tools", "bench", "platform", "include"):
        for directory, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), ROOT)
                source = module_of_path(path)
                if source is None:
                    # A folder the table does not know would escape the check with all its includes.
                    edges.setdefault(("no-module", path), [])
                    continue
                with open(os.path.join(ROOT, path), errors="replace") as stream:
                    for number, line in enumerate(stream, 1):
                        system = SYSTEM_INCLUDE.match(line)
                        if system and source == "public" and ("/" in system.group(1) or "." in system.group(1)):
                            edges.setdefault(("third-party", source), []).append(
                                f"{path}:{number}: <{system.group(1)}>")
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        if match.group(1).startswith(("engine/", "include/")):
                            edges.setdefault(("bad-path", source), []).append(
                                f"{path}:{number}: {match.group(1)}")
                            continue
                        target = module_of_include(match.group(1))
                        if target is None or target == source:
                            continue
                        edges.setdefault((source, target), []).append(f"{path}:{number}: {match.group(1)}")
    return edges


def main():
    edges = scan()
    if "--matrix" in sys.argv:
        order = [m for layer in LAYERS for m in layer]
        for source in order:
            row = [f"{target} {len(edges[(source, target)])}" for target in order if (source, target) in edges]
            if row:
                print(f"{source} -> " + ", ".join(row))
        return 0
    failures = []
    for (kind, source), places in sorted(edges.items()):
        if kind == "bad-path":
            failures.append(f"{source}: include paths start at the area root (\"scene/QxNode.h\"):\n    "
                            + "\n    ".join(places))
        elif kind == "no-module":
            failures.append(f"{source}: its folder is not in the module table (MODULES)")
        elif kind == "third-party":
            failures.append(f"{source}: public headers include no other package's headers:\n    "
                            + "\n    ".join(places))
    edges = {edge: places for edge, places in edges.items()
             if edge[0] not in ("bad-path", "third-party", "no-module")}
    for (source, target), places in sorted(edges.items()):
        low, high = layer_of(source), layer_of(target)
        if low is None or high is None:
            failures.append(f"{source} -> {target}: module without a layer ({places[0]})")
        elif source in ALLOWED_FOR and target not in ALLOWED_FOR[source]:
            failures.append(f"{source} -> {target}: {source} may include only "
                            f"{', '.join(sorted(ALLOWED_FOR[source]))}:\n    " + "\n    ".join(places))
        elif high < low:
            continue
        elif (source, target) in SAME_LAYER or (source, target) in UPWARD:
            continue
        else:
            kind = "same-layer" if high == low else "upward"
            failures.append(f"{source} -> {target}: {kind} edge not in the table, {len(places)} include(s):\n    "
                            + "\n    ".join(places))
    for table in (SAME_LAYER, UPWARD):
        for edge in table:
            if edge not in edges:
                failures.append(f"{edge[0]} -> {edge[1]}: listed but no longer used; remove it from the table")
    for failure in failures:
        print(failure)
    if failures:
        print(f"check-layers: {len(failures)} problem(s)")
        return 1
    print(f"check-layers: {len(edges)} module edges, all allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#pragma once

namespace mulvo {
class Helper;
class Opener;
} // namespace mulvo

namespace mulvo::kit {
class AppIcons;
class Thumbnails;
} // namespace mulvo::kit

namespace mulvo::window {

// What the pages take besides the model: the caches their clip lists draw
// from, the opener of web pages (none opens nothing) and the link client.
// Everything outlives the pages.
struct PageKit {
    kit::AppIcons& icons;
    kit::Thumbnails& thumbnails;
    Opener* opener;
    const Helper& helper;
};

} // namespace mulvo::window

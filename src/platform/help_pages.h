#pragma once

#include <QString>
#include <cstdint>

// The pages a browser opens for help. The help files keep their system names
// (ENUQV.chm) but hold HTML, one <section id="topic-N"> per topic. A browser
// would take a ".chm" file for a download, and the desktop's opener drops
// the "#anchor" of a file address, so each topic is opened as a page of its
// own: written on demand into the user's cache,
//
//   $XDG_CACHE_HOME/corvimo/help/<help file name>/<topic id>.html
//
// (~/.cache when XDG_CACHE_HOME is unset), the help file's head and the
// topic's section. A page is written anew each time, so it always shows the
// help file as it is now.
namespace corvimo::platform {

// Writes the page of one topic of an HTML help file and returns its path; ""
// when it can't (why in *error). A topic the file lacks gets a page of the
// whole file, so the reader still finds every topic there.
QString WriteHelpTopicPage(const QString& helpFile, std::int32_t topicId, QString* error = nullptr);

}  // namespace corvimo::platform

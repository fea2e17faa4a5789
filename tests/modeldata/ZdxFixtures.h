/*
 * Builds ZDX container text for the read tests, with every line ended by CR LF, elements indented
 * two spaces and tags five.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

// Container text of a ZDX header as the model writes it, built from elements and tags.
using ZdxTags = std::vector<std::pair<std::string, std::string>>;

// Puts each tag on its own line with one space around the value, matching the layout the write
// test expects.
inline std::string zdxElement(const std::string& name, const ZdxTags& tags) {
  std::string text = "  <" + name + ">\r\n";
  for (const auto& [tag, value] : tags) {
    text += "     <" + tag + "> " + value + " </" + tag + ">\r\n";
  }
  return text + "  </" + name + ">\r\n";
}

// Wraps body in the root element after a fixed Header block; passing another filetype lets a test
// present a different kind of container.
inline std::string zdxFile(const std::string& body, const std::string& filetype =
                                                        "ZDX Klimorax Simulation Data Definition") {
  return "<KLIMORAX_Datafile>\r\n<Header>\r\n<filetype>" + filetype +
         "</filetype>\r\n<version>101</version>\r\n<revisiondate>23.06.2015 14:00:00"
         "</revisiondate>\r\n<remark></remark>\r\n<checksum>0</checksum>\r\n"
         "<encryptionlevel>0</encryptionlevel>\r\n</Header>\r\n" +
         body + "</KLIMORAX_Datafile>\r\n";
}

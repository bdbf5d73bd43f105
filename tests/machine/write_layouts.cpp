/*
 * Builds a table of GIF files, each put together piece by piece, so that a test can write its
 * bytes and also work out the expected result by leaving pieces out. Each entry holds at least one
 * numbered comment, which the expectation for "remove last" needs. The order matters too: the
 * failure test takes the third entry by index, so an entry put in front of it would change what
 * that test covers. Only the last entry is marked damaged.
 */
#include "write_layouts.h"

namespace gifscrib::test {

std::string everyByteValue() {
  // The counter is an int because a one-byte type could never reach 256 and the loop would not
  // end.
  std::string s;
  for (int v = 0; v < 256; ++v) s.push_back(static_cast<char>(v));
  return s;
}

std::vector<WriteLayout> writeLayouts() {
  std::vector<WriteLayout> layouts;
  layouts.push_back(
      {"comments before, between and after frames", GifPieces()
                                                        .screen()
                                                        .comment("first")
                                                        .image(0)
                                                        .comment("second")
                                                        .graphicControl()
                                                        .image(1)
                                                        .comment("after the last frame")
                                                        .trailer()});
  // The length of 6 keeps the NUL at the end of the junk, which a plain literal would lose.
  layouts.push_back(
      {"a comment behind the trailer, junk and filler",
       GifPieces().screen().image().comment("inside").trailer().comment("behind").behindTrailer(
           std::string("junk\x1A\x00", 6))});
  // One graphic control belongs to an image and the other to the plain text, so stripping plain
  // text must tell them apart. OTHERAPP1.0 is neither loop control nor XMP nor ICC: "strip
  // application" takes it, "strip xmp and icc" leaves it.
  layouts.push_back(
      {"loop control, XMP, ICC and plain text", GifPieces()
                                                    .screen()
                                                    .netscapeLoop()
                                                    .xmp()
                                                    .icc()
                                                    .comment("meta")
                                                    .graphicControl(5)
                                                    .image(0)
                                                    .graphicControl(7)
                                                    .plainText()
                                                    .application("OTHERAPP1.0", Bytes{1, 2, 3})
                                                    .comment("tail")
                                                    .trailer()});
  // Lengths around the sub-block limit of 255: all byte values make 256, one too many for a single
  // sub-block, and 600 needs three (255, 255, 90). The comment given as blocks of 1, 254 and 1 is
  // divided in a way its length does not call for.
  layouts.push_back(
      {"binary, empty and long comments", GifPieces()
                                              .screen()
                                              .comment(everyByteValue())
                                              .image()
                                              .emptyComment()
                                              .commentBlocks({"a", std::string(254, 'b'), "c"})
                                              .comment(std::string(600, 'L'))
                                              .padding(3)
                                              .trailer()
                                              .behindTrailer(Bytes{0x00, 0x1A, 0x1A})});
  {
    GifPieces many;
    many.screen();
    for (int i = 1; i <= 13; ++i) {
      many.comment("comment " + std::to_string(i));
      // Images follow comments 4, 8 and 12, so comment 13 stands after the last frame.
      if (i % 4 == 0) many.image();
    }
    many.trailer();
    layouts.push_back({"thirteen comments", many});
  }
  layouts.push_back({"no trailer", GifPieces().screen().image().comment("last")});
  // The bare comment comes first but has no number, so "real" is comment 1 and a request for
  // comment 2 is refused.
  layouts.push_back({"a comment without data beside real ones",
                     GifPieces().screen().bareComment().image().comment("real").trailer()});
  // 0x41 is none of the bytes that begin a GIF block (21, 2C, 3B). Here behindTrailer only appends
  // it raw, in the middle of the file. The comment after it still counts as number 2 and can be
  // removed, while an addition is refused.
  layouts.push_back({"a byte that starts no block",
                     GifPieces()
                         .screen()
                         .comment("sound")
                         .image()
                         .behindTrailer(Bytes{0x41})
                         .comment("beyond the damage")
                         .trailer(),
                     true});
  return layouts;
}

}  // namespace gifscrib::test

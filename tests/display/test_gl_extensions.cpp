// Finding a name as a whole word of an extension string.
#include <gtest/gtest.h>

#include "display/gl_extensions.h"

TEST(ExtensionListed, MatchesOnlyWholeWords)
{
    // Each case pairs an extension string and a name with whether the name must be found as a
    // whole space-separated word.
    struct Case {
        const char* extensions;
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"GL_A GL_B GL_C", "GL_A", true},
        {"GL_A GL_B GL_C", "GL_B", true},
        {"GL_A GL_B GL_C", "GL_C", true},
        {"GL_A", "GL_A", true},
        {"GL_A ", "GL_A", true},
        // A rejected match's end is no word start.
        {"abab", "ab", false},
        {"abab ab", "ab", true},
        {"xab", "ab", false},
        {"abx", "ab", false},
        {"GL_ARB_shader_objects_x GL_ARB_shader_objects", "GL_ARB_shader_objects", true},
        {"GL_ARB_shader_objects2", "GL_ARB_shader_objects", false},
        {"", "GL_A", false},
        {nullptr, "GL_A", false},
        {"GL_A GL_B", "", false},
        {"GL_A GL_B", nullptr, false},
        {"GL_A GL_B", "GL_A GL_B", false},
    };
    // A null pointer is traced as "(null)", because building a std::string from nullptr is
    // undefined.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extensions ? c.extensions : "(null)") + " / " +
                     (c.name ? c.name : "(null)"));
        EXPECT_EQ(extensionListed(c.extensions, c.name), c.listed);
    }
}

// The check that XML from outside passes before the framework's parser
// sees it: what it lets through, and what it refuses and why. Small limits
// make the cases short; the state fuzz compares it with the parser itself.
#include "shell/XmlShapeCheck.h"

#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
constexpr XmlLimits small { 200, 3, 8 };
} // namespace

TEST (XmlShapeCheck, ThePlainXmlOfStatesAndPresetsPasses)
{
    RigmontProcessor p;
    p.setCurrentProgram (6);
    const auto blob = saveState (p);
    const std::string state (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 8);
    EXPECT_EQ (checkXmlShape (state), "");
    const auto preset = xmlOf (blob)->toString(); // the text format of preset files, lines and all
    EXPECT_EQ (checkXmlShape (preset.toStdString()), "");

    const char* const passes[] = {
        "<a><b><c/></b></a>",
        "<?xml version=\"1.0\"?>\r\n<a x=\"1\"\r\n   y = '2'/>",
        "<a><!-- <a><a><a><a> --></a>",
        "<a><![CDATA[<a><a><a><a>]]></a>",
        "<?pi <a><a><a><a> ?><?pi?><a/>",
        "<a x=\"<a><a><a>'>\" y='\"<a>'/>",
        "<a x=\"&amp;&LT;&#60;&#x3C;&quot;&apos;\">&gt;</a >",
        "<a x=\"1\"y=\"2\"/>",
        "<a>\xc3\xa9\xe2\x82\xac</a>",
    };
    for (const char* text : passes)
        EXPECT_EQ (checkXmlShape (text, small), "") << text;
    // The parser stops at a zero byte, and so does the check.
    EXPECT_EQ (checkXmlShape (std::string_view ("<a/>\0<a><a><a><a>", 18), small), "");
}

TEST (XmlShapeCheck, WhatCouldNestTheParserDeeperThanCountedIsRefused)
{
    const std::pair<std::string, const char*> refused[] {
        { "<a><a><a><a>", "nested more than 3 levels deep" },
        { "<a><a/><a/><a/><a/><a/><a/><a/><a/></a>", "more than 8 elements" },
        { "<a x=\"" + std::string (200, 'x') + "\"/>", "larger than" },
        { "<!DOCTYPE a [<!ENTITY e \"<a><a><a><a>\">]><a>&e;</a>", "document type" },
        { "<a>&e;</a>", "entity" },
        { "<a x=\"&e;\"/>", "entity" },
        { "<a x=\"\xe9\"/>", "not UTF-8" },
        { "<a>\x80</a>", "not UTF-8" },
        { "<a><!-- ", "unterminated comment" },
        { "<a><![CDATA[", "unterminated CDATA" },
        { "<?pi", "unterminated processing instruction" },
        // One inside the elements, followed by text, makes the parser loop for ever.
        { "<a><?pi?>text</a>", "processing instruction after its first element" },
        { "<a x=\"1/>", "unterminated attribute value" },
        // Each of these makes the parser end the tag early and read what
        // follows as elements, where a quote-counting scanner would not.
        { "<a \"x\"><a><a><a>\"", "not well-formed" },
        { "<a x=1><a><a><a>", "not well-formed" },
        { "<a x><a><a><a>", "not well-formed" },
        { "<a x=\"1\"<b>", "not well-formed" },
        { "<a\xc3\xa9 x=\"<a><a><a>\">", "not well-formed" },
        { "< a>", "not well-formed" },
        { "<a></a></a>", "not well-formed" },
        { "<a x=\"&#x12345678a;\"/>", "not well-formed" },
        { "<a x=\"&#1234567890123;\"/>", "not well-formed" },
        { "<a x=\"&#12\"/>", "not well-formed" },
    };
    for (const auto& [text, why] : refused)
        EXPECT_NE (checkXmlShape (text, small).find (why), std::string::npos)
            << text << ": " << checkXmlShape (text, small);
}

TEST (XmlShapeCheck, CountsTheDeepestNestingAndTheElements)
{
    const auto shape = measureXmlShape ("<a><b/><c><d></d><e/></c></a>", small);
    EXPECT_EQ (shape.problem, "");
    EXPECT_EQ (shape.deepest, 3);
    EXPECT_EQ (shape.elements, 5);
}

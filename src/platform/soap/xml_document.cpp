/*
 * Moves XML text, unchecked, into a shared read-only document.
 */
#include "platform/soap/xml_document.h"

#include <utility>

namespace kovra::soap {

XmlDocument::XmlDocument(std::string xml) : xml_(std::move(xml)) {}

XmlDocument::~XmlDocument() = default;

std::shared_ptr<const XmlDocument> XmlDocument::fromText(std::string xml)
{
    // std::make_shared could not reach the private constructor.
    return std::shared_ptr<const XmlDocument>(new XmlDocument(std::move(xml)));
}

} // namespace kovra::soap

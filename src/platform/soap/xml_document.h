#pragma once
// An XML document carried whole by a contract field that refers to a global element (any XML
// content, such as the schema of a returned dataset): its text as received or as it is to be
// sent, never parsed here. A document does not change once made; contracts hold it by shared
// reference, and it is freed when the last holder lets it go.
#include "platform/soap/soap_api.h"

#include <memory>
#include <string>

namespace kovra::soap {

class KOVRA_SOAP_API XmlDocument final {
public:
    static std::shared_ptr<const XmlDocument> fromText(std::string xml);

    const std::string& xml() const { return xml_; }

    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    ~XmlDocument();

private:
    explicit XmlDocument(std::string xml);
    std::string xml_;
};

} // namespace kovra::soap

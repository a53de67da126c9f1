<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="part.xsl"/>
  <xsl:template match="/root">
    <out><xsl:value-of select="concat(document('other.xml')/other/b, $part, value)"/></out>
  </xsl:template>
</xsl:stylesheet>

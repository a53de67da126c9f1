<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="file:///etc/hostname"/>
  <xsl:template match="/"><out><xsl:copy-of select="document('../x.xml')"/><xsl:copy-of select="document('http://127.0.0.1:1/')"/></out></xsl:template>
</xsl:stylesheet>

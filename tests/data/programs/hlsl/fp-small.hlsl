static const half4 uFPConstant1 = half4( 2.0, 0.5, 0.01, 1.0 );
uniform half4 uFPAlphaParams :register(c2);
uniform half4 uFPLight0Dir :register(c15);
uniform sampler2D uFPTexture0 :register(s0);
uniform samplerRECT uFPTexture1 :register(s1);
[removeUnusedInputs]
void main(half4 vColor : COLOR0, half4 vNormal : TEXCOORD4, half2 vTexCoord0 : TEXCOORD0, half2 vTexCoord1 : TEXCOORD1, out half4 oColor : COLOR0, out half4 oColor1 : COLOR1)
{
half4 rOut0;
half4 rTmp0;
rOut0 = tex2D(uFPTexture0, vTexCoord0.xy);
rTmp0 = texRECT(uFPTexture1, vTexCoord1.xy);
rTmp0.y = max(dot(vNormal.xyz, uFPLight0Dir.xyz), 0.0);
rOut0.xyz = rOut0 * rTmp0.y;
rOut0.xyz = rOut0 * 2.0f;
clip(rOut0.w - uFPAlphaParams.x);
oColor = rOut0;
oColor1 = vColor;
}
